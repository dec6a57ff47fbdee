// Rank history and chart page costs: one stored rank (a transaction on the file), a trend over a long
// history, and the chart page with the full-size library written as GBK.
//   build/bench/bench_history --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "chart/ChartPage.h"
#include "chart/HistoryTrend.h"
#include "chart/TrendOptions.h"
#include "store/Database.h"
#include "store/KeywordHistory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace shangque;

struct BenchFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path()
        / ("shangque-bench-history-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    BenchFolder() { std::filesystem::create_directories(path); }
    ~BenchFolder() { std::filesystem::remove_all(path); }
    static inline int counter = 0;
};

void BM_StoreKeywordRank(benchmark::State& state)
{
    BenchFolder folder;
    KeywordHistory history(folder.path / "Keywords.mdb");
    history.OpenKeywordHistory();
    int n = 0;
    for (auto _ : state) {
        const HistoryResult stored = history.StoreKeywordRank(std::to_string(100 + n % 20),
            "关键词" + std::to_string(n % 50), "12", "3400", "12.9", "2017-12-05 09:03:07");
        if (!stored.ok)
            state.SkipWithError("store failed");
        ++n;
    }
}
BENCHMARK(BM_StoreKeywordRank)->Unit(benchmark::kMillisecond);

void BM_BuildKeywordTrend(benchmark::State& state)
{
    BenchFolder folder;
    KeywordHistory history(folder.path / "Keywords.mdb");
    history.OpenKeywordHistory();
    // The first store makes the goods item's table; the rest go in at once in one transaction (one store
    // each would spend most of the set-up waiting for the disk). Other keywords share the table, as in a
    // real history.
    history.StoreKeywordRank("123", "连衣裙", "1", "1000", "12.9", "2017-12-05 09:03:07");
    Database db;
    db.Open(history.File(), Database::OpenMode::Existing);
    db.Begin();
    for (int i = 1; i < state.range(0) * 4; ++i)
        db.Execute("INSERT INTO \"123\" VALUES (?,?,?,?,?)",
            { i % 4 == 0 ? "连衣裙" : "other" + std::to_string(i % 4), std::to_string(i % 300),
                std::to_string(1000 + i), "12.9", "2017-12-05 09:03:07" });
    db.Commit();
    JsonDoc options;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildKeywordTrend(history, "连衣裙", "123", options).option_text);
}
BENCHMARK(BM_BuildKeywordTrend)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

std::string ReadLibrary()
{
    std::ifstream in(
        std::filesystem::path(__FILE__).parent_path().parent_path() / "node_modules/echarts/dist/echarts.min.js");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_WriteViewerChartPage(benchmark::State& state)
{
    BenchFolder folder;
    const std::string library = ReadLibrary();
    if (library.empty()) {
        state.SkipWithError("node_modules/echarts is missing");
        return;
    }
    JsonDoc options;
    const std::string option = BuildTrendOptions(options, "连衣裙", "123", std::vector<std::string>(100, "2017-12-05"),
        { { "销量", std::vector<long long>(100, 1000) }, { "排名", std::vector<long long>(100, 5) } });
    for (auto _ : state) {
        const std::string page = ViewerChartPage(option, library, "registerTheme('macarons', {});");
        WriteChartPageFile(folder.path / "zxt.html", page, ChartPageEncoding::Gbk);
    }
}
BENCHMARK(BM_WriteViewerChartPage)->Unit(benchmark::kMillisecond);

} // namespace

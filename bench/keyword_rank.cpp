// Speed of the keyword rank finder: reading and matching one search page of the platform's size, and a
// whole lookup of 10 keywords x 6 pages against the simulator (its floor is the 60 pauses of 100 ms).
//   build-*/bench/bench_keyword_rank --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "PlatformSim.h"
#include "SimGoods.h"
#include "SimSearch.h"
#include "ranking/KeywordRankFinder.h"
#include "store/KeywordHistory.h"
#include "web/Hosts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace shangque;

class NullSink : public KeywordRankSink {
public:
    void RowsAdded(std::vector<KeywordRankRow> rows) override { m_rows += rows.size(); }
    void Message(const std::string&) override {}
    std::size_t m_rows = 0;
};

void ReadAndMatchPage(benchmark::State& state)
{
    const std::string text = SimSearchPageText("雪地靴", 1); // 499 items, 84 paid, two hits
    const MatchOptions options{sim_goods::kTargetId, "雪地靴", state.range(0) != 0, false};
    std::size_t rows = 0;
    for (auto _ : state) {
        const SearchItem items = KeywordRankFinder::ParseSearchPage(text);
        RankCounters counters;
        std::vector<KeywordRankRow> found;
        KeywordRankFinder::MatchSearchItems(items, options, counters, &found);
        rows = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["page_bytes"] = static_cast<double>(text.size());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(ReadAndMatchPage)->Arg(0)->Arg(1)->ArgNames({"show_all"})->Unit(benchmark::kMillisecond);

void LookupTenKeywordsSixPages(benchmark::State& state)
{
    PlatformSim sim;
    if (!sim.Start()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    for (const char* key : {"search_api", "public_api"})
        Hosts::Override(key, sim.BaseUrl());
    const auto folder = std::filesystem::temp_directory_path() / ("bench_keyword_rank_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    KeywordHistory history(folder / "Keywords.mdb");
    history.OpenKeywordHistory();
    KeywordFinderGate gate;
    KeywordRankFinder finder(gate, history);
    KeywordLookupInput input;
    input.goods_id = sim_goods::kTargetId;
    input.keywords = {"女鞋", "连衣裙", "T恤", "雪地靴", "凉鞋", "男鞋", "羽绒服", "卫衣", "牛仔裤", "围巾"};
    input.pages = 6;
    for (auto _ : state) {
        NullSink sink;
        const KeywordLookupSummary summary = finder.RunKeywordRankLookup(input, sink);
        if (!summary.completed)
            state.SkipWithError("lookup did not complete");
    }
    state.counters["floor_s"] = 6.0;
    Hosts::Reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(LookupTenKeywordsSixPages)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

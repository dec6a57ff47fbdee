// Speed of the keyword rank finder: reading and matching one search page of the platform's size, and a
// whole lookup of 10 keywords x 6 pages against the simulator (its floor is the 60 pauses of 100 ms).
// The page reader is measured beside the plain reading by the JSON parser and the four patterns, and
// beside Python (bench/baseline/search_page.py: json.loads + re.findall) on the same page in the same run.
// Page 0 is the simulator's page (342 KB), page 1 the fuller one of bench/BenchPages.h (429 KB).
//   build-*/bench/bench_keyword_rank --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "BenchPages.h"
#include "BenchSim.h"
#include "PlatformSim.h"
#include "SimGoods.h"
#include "SimSearch.h"
#include "ranking/KeywordRankFinder.h"
#include "ranking/SearchPagePatterns.h"
#include "ranking/SearchPageReader.h"
#include "store/KeywordHistory.h"
#include "web/Hosts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace shangque;

class NullSink : public KeywordRankSink {
public:
    void RowsAdded(std::vector<KeywordRankRow> rows) override { m_rows += rows.size(); }
    void Message(const std::string&) override {}
    std::size_t m_rows = 0;
};

std::string BenchPage(int which)
{
    return which == 0 ? SimSearchPageText("雪地靴", 1) : bench::SearchPage();
}

double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <class F> double MedianCpuMs(int runs, F&& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = ThreadCpuMs();
        run();
        times.push_back(ThreadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One page read by the reader: the text checked as UTF-8 once, then the two passes over it in place.
void ReaderPage(benchmark::State& state)
{
    const std::string text = BenchPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bool json = false;
        benchmark::DoNotOptimize(KeywordRankFinder::ParseSearchPage(text, &json));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["page_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ReaderPage)->Arg(0)->Arg(1)->ArgNames({ "page" })->Unit(benchmark::kMillisecond);

// The same page read the plain way: the JSON parser for the paid flags, one RegexMatcher run per pattern.
void PatternPage(benchmark::State& state)
{
    const std::string text = BenchPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bool json = false;
        benchmark::DoNotOptimize(ReadSearchPageByPatterns(text, &json));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["page_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(PatternPage)->Arg(0)->Arg(1)->ArgNames({ "page" })->Unit(benchmark::kMillisecond);

// Side by side in one run: medians of the reader's and the patterns' CPU time over 51 reads each, and of
// Python's process time over 51 reads of the same page (its own loop, so its start-up does not count; its
// reading includes decoding the bytes, as the reader's includes the UTF-8 check).
void ReaderVsPatternsVsPython(benchmark::State& state)
{
    const std::string text = BenchPage(static_cast<int>(state.range(0)));
    const auto file = std::filesystem::temp_directory_path() / ("bench_search_page_" + std::to_string(::getpid()));
    std::ofstream(file, std::ios::binary) << text;
    const std::string command
        = "python3 " SHANGQUE_SOURCE_DIR "/bench/baseline/search_page.py " + file.string() + " --repeat 51";
    for (auto _ : state) {
        const double reader
            = MedianCpuMs(51, [&] { benchmark::DoNotOptimize(KeywordRankFinder::ParseSearchPage(text)); });
        const double patterns = MedianCpuMs(51, [&] { benchmark::DoNotOptimize(ReadSearchPageByPatterns(text)); });
        double python = 0;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char line[256] = {};
            if (std::fgets(line, sizeof line, pipe))
                python = std::atof(line);
            ::pclose(pipe);
        }
        if (python <= 0) {
            state.SkipWithError("python3 baseline did not run");
            break;
        }
        state.counters["reader_ms"] = reader;
        state.counters["patterns_ms"] = patterns;
        state.counters["python_ms"] = python;
        state.counters["python_over_reader"] = python / reader;
        state.counters["patterns_over_reader"] = patterns / reader;
    }
    std::filesystem::remove(file);
}
BENCHMARK(ReaderVsPatternsVsPython)->Arg(0)->Arg(1)->ArgNames({ "page" })->Iterations(1)->Unit(benchmark::kMillisecond);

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
    if (!bench::StartSim(sim, state))
        return;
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

// A category lookup of one goods id that is in none of the listings: 3 levels x 30 pages of 100 items against
// the local simulator. With the finder's 10 ms pause between pages the floor is 90 pauses = 900 ms; the
// run without pauses shows what the requests and the reading of the pages cost on their own.
#include "BenchSim.h"
#include "PlatformSim.h"
#include "SimCategory.h"
#include "ranking/CategoryRankFinder.h"
#include "store/CategoryHistory.h"
#include "web/Hosts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace shangque;

class NullSink : public CategoryRankSink {
public:
    void RowAdded(int, const CategoryRankRow&) override { }
    void RankSet(int, int, int, int) override { }
    void Message(const std::string&, const std::string&) override { }
};

void CategoryLookup90Pages(benchmark::State& state)
{
    PlatformSim sim;
    if (!bench::StartSim(sim, state))
        return;
    Hosts::Override("public_api", sim.BaseUrl());
    const auto folder = std::filesystem::temp_directory_path() / ("bench-category-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    CategoryHistory history(folder / "ListRanking.mdb");
    history.OpenCategoryHistory();
    CategoryRankFinder finder(history);
    finder.SetPagePause(std::chrono::milliseconds(state.range(0)));

    CategoryLookupInput input;
    input.category_ids = { 1, 101, 10101 };
    input.goods_ids = { sim_category::kAbsentId };
    input.silent = true;
    NullSink sink;
    for (auto _ : state) {
        const CategoryLookupSummary summary = finder.RunCategoryLookup(input, sink);
        benchmark::DoNotOptimize(summary.completed);
    }
    state.counters["pages"] = 90;
    state.counters["floor_ms"] = 90.0 * static_cast<double>(state.range(0));
    std::filesystem::remove_all(folder);
    Hosts::Reset();
}

} // namespace

BENCHMARK(CategoryLookup90Pages)->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

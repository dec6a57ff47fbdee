// The command-line lookup as a merchant runs it: "shangque-cli keyword-rank" over 10 keywords x 6 pages
// against the simulator, which runs in this process so that its work is not counted. Reported: the CLI's
// CPU time (user + system, start-up and HTTP included) per search page, and its peak resident memory.
//   build/bench/bench_cli_keyword_rank --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "BenchChild.h"
#include "BenchSim.h"
#include "PlatformSim.h"
#include "SimGoods.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace shangque;

void CliKeywordRankTenBySix(benchmark::State& state)
{
    PlatformSim sim;
    if (!bench::StartSim(sim, state))
        return;
    const auto folder = std::filesystem::temp_directory_path() / ("bench_cli_rank_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<std::string> args
        = { SHANGQUE_CLI_PATH, "--data-dir", folder.string(), "--host", "search_api=" + sim.BaseUrl(), "--host",
              "public_api=" + sim.BaseUrl(), "keyword-rank", "--goods", sim_goods::kTargetId, "--pages", "6", "女鞋",
              "连衣裙", "T恤", "雪地靴", "凉鞋", "男鞋", "羽绒服", "卫衣", "牛仔裤", "围巾" };
    constexpr double kPages = 60;
    for (auto _ : state) {
        const bench::ChildCost cost = bench::RunChild(args);
        if (!cost.ok) {
            state.SkipWithError("shangque-cli keyword-rank failed");
            break;
        }
        state.SetIterationTime(cost.cpu_ms / 1e3);
        state.counters["cpu_ms_per_page"] = cost.cpu_ms / kPages;
        state.counters["wall_ms"] = cost.wall_ms;
        state.counters["peak_MiB"] = cost.peak_mib;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(CliKeywordRankTenBySix)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

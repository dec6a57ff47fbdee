// 200 sequential GETs to the local simulator, reusing connections through the process-wide share
// versus opening a new connection for each request.
//   ./build/bench/bench_http --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "PlatformSim.h"
#include "web/HttpClient.h"

#include <benchmark/benchmark.h>

namespace {

// Started on first use and never destroyed, so both benchmarks send their requests to the same
// simulator.
shangque::PlatformSim& Sim()
{
    static shangque::PlatformSim* sim = [] {
        auto* s = new shangque::PlatformSim();
        s->Start();
        return s;
    }();
    return *sim;
}

// Each iteration sends 200 GETs one after another to the simulator's echo path. When fresh is
// true, every request opens its own connection. The first failed request skips the benchmark with
// its error message and ends the run.
void Run200(benchmark::State& state, bool fresh)
{
    const std::string url = Sim().BaseUrl() + "/__echo/bench";
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            shangque::HttpRequest request;
            request.url = url;
            request.fresh_connection = fresh;
            // Failure shows in request.error rather than in the returned body, so it is checked
            // after each fetch.
            std::string body = shangque::HttpClient::FetchEx(request);
            if (!request.error.ok()) {
                state.SkipWithError(request.error.message.c_str());
                return;
            }
            benchmark::DoNotOptimize(body);
        }
    }
}

void BM_200GetsSharedConnection(benchmark::State& state)
{
    Run200(state, false);
}

void BM_200GetsNewConnectionEach(benchmark::State& state)
{
    Run200(state, true);
}

} // namespace

BENCHMARK(BM_200GetsSharedConnection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_200GetsNewConnectionEach)->Unit(benchmark::kMillisecond);

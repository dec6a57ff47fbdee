// One group-order cycle over a shop of 200 goods (one open group order each, buyers' orders asked with a
// logged-in session) against the local simulator. With the watcher's 100 ms pause after each group-order
// request the floor is 200 pauses = 20 s; the run without pauses shows what the 401 requests and their
// reading cost on their own.
#include "BenchSim.h"
#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimShop.h"
#include "monitor/GroupOrderWatcher.h"
#include "web/Hosts.h"
#include "web/PlatformSession.h"

#include <benchmark/benchmark.h>

namespace {

using namespace shangque;

class CountingSink : public GroupOrderSink {
public:
    void RowAdded(const GroupOrderRow&) override { ++rows; }
    int rows = 0;
};

void GroupOrderCycle200Goods(benchmark::State& state)
{
    PlatformSim sim;
    if (!bench::StartSim(sim, state))
        return;
    for (const char* key : { "public_api", "old_public_api", "merchant" })
        Hosts::Override(key, sim.BaseUrl());
    auto session = std::make_shared<PlatformSession>();
    session->StoreCookieText(std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim).IssueSession());
    GroupOrderWatcher watcher(session);
    watcher.SetPause(std::chrono::milliseconds(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        CountingSink sink;
        const GroupOrderCycleSummary summary = watcher.RunCycle(sim_shop::kBenchShopId, sink);
        if (!summary.completed || sink.rows != sim_shop::kBenchShopGoods)
            state.SkipWithError("the cycle did not list every group order");
        rows = sink.rows;
    }
    state.counters["rows"] = rows;
    state.counters["floor_ms"] = 200.0 * static_cast<double>(state.range(0));
    Hosts::Reset();
}

} // namespace

BENCHMARK(GroupOrderCycle200Goods)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One limit-raising pass over 100 search plans against the local simulator: two table reads, 100 limit
// writes and the two reads that show the new limits. With the raiser's 10 ms pause after each write the
// floor is 100 pauses = 1000 ms; the run without pauses shows what the 104 requests and the reading of the
// tables cost on their own (the "request time" of a pass).
#include "BenchSim.h"
#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"
#include "backend/LimitRaiser.h"
#include "web/Hosts.h"
#include "web/PlatformSession.h"

#include <benchmark/benchmark.h>

namespace {

using namespace shangque;

void RaiseLimits100Plans(benchmark::State& state)
{
    PlatformSim sim;
    if (!bench::StartSim(sim, state))
        return;
    Hosts::Override("merchant", sim.BaseUrl());
    SimPlanTables::Of(sim).SetPlanCount(PlanKindSim::Search, 100);
    PlatformSession session;
    session.StoreCookieText(std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim).IssueSession());
    LimitRaiser raiser(session);
    raiser.SetWritePause(std::chrono::milliseconds(state.range(0)));
    LimitRaiserSink sink;
    int written = 0;
    for (auto _ : state) {
        const RaisePass pass = raiser.RaiseLimitsOnce({ "50", "300", true, false }, sink);
        if (!pass.ok)
            state.SkipWithError(pass.message.c_str());
        written = static_cast<int>(pass.plans.size());
    }
    state.counters["plans"] = written;
    state.counters["floor_ms"] = 100.0 * static_cast<double>(state.range(0));
    Hosts::Reset();
}

} // namespace

BENCHMARK(RaiseLimits100Plans)->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

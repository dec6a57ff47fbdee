#pragma once
// The simulator for a benchmark that talks to the platform: started, or the benchmark skipped with the
// reason.
//
//     PlatformSim sim;
//     if (!shangque::bench::StartSim(sim, state))
//         return;
#include "PlatformSim.h"

#include <benchmark/benchmark.h>

namespace shangque::bench {

inline bool StartSim(PlatformSim& sim, benchmark::State& state)
{
    if (sim.Start())
        return true;
    state.SkipWithError("simulator did not start");
    return false;
}

} // namespace shangque::bench

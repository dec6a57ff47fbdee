#pragma once
// A simulator fault of one kind (and delay), without spelling out every field of SimFault:
//
//     sim().SetFault("/search", Fault(SimFaultKind::Slow, 60));
#include "SimFault.h"

namespace shangque::test {

inline SimFault Fault(SimFaultKind kind, int delayMs = 0)
{
    SimFault fault;
    fault.kind = kind;
    fault.delay_ms = delayMs;
    return fault;
}

} // namespace shangque::test

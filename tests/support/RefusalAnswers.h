#pragma once
// The answers the platform gives a watcher that polls too often, as simulator faults: each must read as a
// failure (or a refusal), never as an empty list.
#include "SimFaults.h"

#include <string>
#include <vector>

namespace shangque::test {

struct RefusalAnswer {
    const char* name;
    SimFault fault;
    bool verification; // a demand to verify or slow down: the watcher backs off
};

inline std::vector<RefusalAnswer> RefusalAnswers()
{
    SimFault tooFrequent = Fault(SimFaultKind::Captcha);
    tooFrequent.body = "<html><body><p>访问太频繁，请稍后再试</p></body></html>";
    SimFault nullAt500 = Fault(SimFaultKind::Http500);
    nullAt500.body = R"({"errorMsg":null})";
    return {
        { "captcha", Fault(SimFaultKind::Captcha), true },
        { "too frequent", tooFrequent, true },
        { "expired", Fault(SimFaultKind::LoginExpired), false },
        { "errorMsg null at 500", nullAt500, false },
        { "garbage at 200", Fault(SimFaultKind::Garbage), false },
    };
}

} // namespace shangque::test

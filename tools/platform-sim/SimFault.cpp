/*
 * Converts fault kinds to the names used by the admin endpoint and back, with both directions
 * searching the one table kNames in order.
 */
#include "SimFault.h"

namespace shangque {

namespace {

struct KindName {
    SimFaultKind kind;
    const char* name;
};

constexpr KindName kNames[] = {
    { SimFaultKind::None, "none" },
    { SimFaultKind::Slow, "slow" },
    { SimFaultKind::Stall, "stall" },
    { SimFaultKind::Timeout, "timeout" },
    { SimFaultKind::Reset, "reset" },
    { SimFaultKind::Http500, "500" },
    { SimFaultKind::Garbage, "garbage" },
    { SimFaultKind::TruncatedJson, "truncated" },
    { SimFaultKind::HugeBody, "huge" },
    { SimFaultKind::Captcha, "captcha" },
    { SimFaultKind::LoginExpired, "expired" },
};

} // namespace

// Matching is exact and case-sensitive. "none" maps to SimFaultKind::None, and any name missing
// from the table gives nullopt.
std::optional<SimFaultKind> SimFaultKindFromName(const std::string& name)
{
    for (const auto& entry : kNames)
        if (name == entry.name)
            return entry.kind;
    return std::nullopt;
}

// Every enumerator is listed in kNames, so the fallback "none" is reached only for a value outside
// the enum.
const char* SimFaultKindName(SimFaultKind kind)
{
    for (const auto& entry : kNames)
        if (kind == entry.kind)
            return entry.name;
    return "none";
}

} // namespace shangque

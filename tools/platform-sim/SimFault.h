#pragma once
// The faults the simulator can play instead of (or around) a normal answer, set per path prefix from
// tests (PlatformSim::SetFault) or over the admin endpoint
//   /__sim/fault?prefix=/v3/goods&kind=slow&delay_ms=3000
//   /__sim/fault?prefix=/search&kind=500&query=page%3D2&times=2     (page 2 fails twice)
//   /__sim/clear[?prefix=/v3/goods]
#include <cstddef>
#include <optional>
#include <string>

namespace shangque {

enum class SimFaultKind {
    None,
    Slow, // answers normally after delay_ms (default 2000)
    Stall, // sends the headers and a few bytes, then goes silent for delay_ms (default 120000)
    Timeout, // keeps the client waiting delay_ms (default 120000) and then sends nothing useful
    Reset, // sends the headers and drops the connection before the body
    Http500, // status 500 with an error page
    Garbage, // status 200 with bytes that are neither JSON nor valid UTF-8
    TruncatedJson, // the normal answer cut in half
    HugeBody, // status 200 with `size` bytes (default 48 MiB)
    Captcha, // the platform's demand for a captcha (or `body`)
    LoginExpired, // the merchant backend's error code 40001 (or `body`)
};

struct SimFault {
    SimFaultKind kind = SimFaultKind::None;
    int delay_ms = 0; // 0: the kind's default
    std::size_t size = 0; // HugeBody: 0 = default
    std::string body; // Captcha, LoginExpired, Http500: replaces the default body when not empty
    std::string query; // only requests whose query string holds this text ("" = every request)
    int times = 0; // the fault plays for the first `times` matching requests, then clears (0 = always)
};

// "slow", "stall", "timeout", "reset", "500", "garbage", "truncated", "huge", "captcha", "expired"
std::optional<SimFaultKind> SimFaultKindFromName(const std::string& name);
const char* SimFaultKindName(SimFaultKind kind);

} // namespace shangque

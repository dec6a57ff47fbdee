#pragma once
// The interval of a watcher that the platform may refuse. Each refused pass doubles the wait, up to a
// ceiling (one hour); the first pass that succeeds returns to the merchant's interval.
//
//   WatchBackoff backoff(std::chrono::minutes(5));
//   const auto next = refused ? backoff.OnRefused() : backoff.OnSuccess();   // wait `next` before the next pass
//   if (backoff.Backing()) ... "平台要求验证，下次检查 " + clock text of now + next ...
#include <chrono>

namespace shangque {

class WatchBackoff {
public:
    using Duration = std::chrono::milliseconds;

    explicit WatchBackoff(Duration base, Duration ceiling = std::chrono::hours(1));

    // A refused pass: the interval doubles (never beyond the ceiling, never below the base). Returns it.
    Duration OnRefused();
    // A pass that succeeded: back to the base interval. Returns it.
    Duration OnSuccess();
    // The merchant changed the interval: the new base, and no back-off.
    void Reset(Duration base);

    Duration Interval() const { return m_interval; }
    Duration Base() const { return m_base; }
    // Whether the interval is above the base because of refusals.
    bool Backing() const { return m_interval > m_base; }
    // Refusals since the last success.
    int Refusals() const { return m_refusals; }

private:
    Duration m_base;
    Duration m_ceiling;
    Duration m_interval;
    int m_refusals = 0;
};

} // namespace shangque

/*
 * Waits that end early when a stop is requested. Every form returns true when the full time passed
 * and false on a stop, and long waits are cut into day-long slices.
 */
#include "jobs/Delay.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace shangque {

namespace {

// Waits are taken in slices of at most a day, so that no deadline computation can overflow.
constexpr std::chrono::milliseconds kSlice = std::chrono::hours(24);

// Milliseconds per unit; Milliseconds, and any value outside the enum, give 1.
long long Factor(DelayUnit unit)
{
    switch (unit) {
    case DelayUnit::Seconds:
        return 1000;
    case DelayUnit::Minutes:
        return 60'000;
    case DelayUnit::Hours:
        return 3'600'000;
    case DelayUnit::Milliseconds:
        break;
    }
    return 1;
}

} // namespace

bool DelayUntil(std::chrono::steady_clock::time_point when, std::stop_token stop)
{
    if (stop.stop_requested())
        return false;
    // The mutex and condition variable exist only to wait on the stop token. The predicate is
    // always false, so spurious wakeups keep waiting and only the deadline or a stop ends the
    // wait.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // wakes at once when stop is requested (the token's callback notifies the variable)
    wake.wait_until(lock, stop, when, [] { return false; });
    return !stop.stop_requested();
}

bool Delay(std::chrono::milliseconds duration, std::stop_token stop)
{
    if (stop.stop_requested())
        return false;
    for (auto left = duration; left > std::chrono::milliseconds::zero();) {
        const auto slice = std::min(left, kSlice);
        if (!DelayUntil(std::chrono::steady_clock::now() + slice, stop))
            return false;
        left -= slice;
    }
    return true;
}

bool Delay(long long amount, DelayUnit unit, std::stop_token stop)
{
    const long long factor = Factor(unit);
    if (amount <= 0)
        return Delay(std::chrono::milliseconds::zero(), stop);
    // Clamps amount so the product cannot overflow; e.g. for Hours, amount is capped at the
    // largest long long divided by 3,600,000.
    const long long maxAmount = std::numeric_limits<long long>::max() / factor;
    return Delay(std::chrono::milliseconds(std::min(amount, maxAmount) * factor), stop);
}

bool DelayUntilStopped(std::stop_token stop)
{
    // Loops until a stop, so it always returns false.
    while (Delay(kSlice, stop)) { }
    return false;
}

} // namespace shangque

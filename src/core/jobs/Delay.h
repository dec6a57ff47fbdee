#pragma once
// Interruptible waits for worker threads. A wait ends early, at once, when the job's stop token is
// set, so "stop" never has to wait out a pause between requests or a timed-query interval.
//
//     for (...) {
//         ...one request...
//         if (!Delay(std::chrono::milliseconds(5), stop)) return; // stopped
//     }
#include <chrono>
#include <stop_token>

namespace shangque {

// Unit of a Delay amount.
enum class DelayUnit { Milliseconds = 0, Seconds = 1, Minutes = 2, Hours = 3 };

// Waits `duration`; true when the time passed, false when the stop token was (or became) set.
// A duration of zero or less returns at once (false only when already stopped).
bool Delay(std::chrono::milliseconds duration, std::stop_token stop);

// Waits amount × unit.
bool Delay(long long amount, DelayUnit unit, std::stop_token stop);

// Waits until `when` (a pause that runs from an earlier moment, such as a page's answer); a moment already
// past returns at once. True when the moment came, false when the stop token was (or became) set.
bool DelayUntil(std::chrono::steady_clock::time_point when, std::stop_token stop);

// Waits until the stop token is set; always returns false.
bool DelayUntilStopped(std::stop_token stop);

} // namespace shangque

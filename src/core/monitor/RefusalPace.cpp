/*
 * Turns one pass's outcome into the next wait and the texts a watcher shows; WatchBackoff holds
 * the refusal count and the current interval between passes.
 */
#include "monitor/RefusalPace.h"

#include <cstdio>
#include <ctime>

namespace shangque {

std::string ClockText(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local {};
    // localtime_r fills the caller's own tm instead of shared static storage.
    localtime_r(&seconds, &local);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

RefusalPace PaceAfterPass(WatchBackoff& backoff, bool refused, bool succeeded, std::chrono::system_clock::time_point now)
{
    RefusalPace pace;
    // Computed before the backoff moves, so the first good pass after refusals still reports a
    // change of interval.
    pace.change_interval = refused || backoff.Backing();
    if (refused) {
        pace.refused = true;
        pace.next = backoff.OnRefused();
        // Read after OnRefused, so the count already includes this pass.
        pace.alert = backoff.Refusals() == 1;
    } else if (succeeded) {
        pace.next = backoff.OnSuccess();
    } else {
        pace.next = backoff.Interval();
    }
    pace.next_clock = ClockText(now + pace.next);
    if (refused)
        pace.note = kRefusedNotePrefix + pace.next_clock;
    return pace;
}

} // namespace shangque

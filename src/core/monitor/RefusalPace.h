#pragma once
// How a watcher paces itself when the platform refuses it (a verification demand, "访问太频繁"): after
// each pass the next wait comes from a WatchBackoff (doubling up to an hour while refused, the merchant's
// interval again after a good pass), the page says "平台要求验证，下次检查 HH:MM", and the first refusal
// since the last good pass is the one that goes out as an alert. Shared by the pages and the CLI.
//
//   WatchBackoff backoff(std::chrono::minutes(5));
//   const RefusalPace pace = PaceAfterPass(backoff, summary.refused, summary.completed);
//   if (pace.change_interval) timer.setInterval(pace.next);
//   if (pace.refused) status.setText(pace.note);
//   if (pace.alert) notifier.Post(WatchRefusedMessage("开团提醒", summary.error, pace.next_clock));
#include "jobs/WatchBackoff.h"

#include <chrono>
#include <string>

namespace shangque {

struct RefusalPace {
    std::chrono::milliseconds next { 0 }; // the wait before the next pass
    bool refused = false; // this pass was refused
    bool alert = false; // the first refusal since the last good pass: send one alert
    bool change_interval = false; // the wait differs from the last one (refused, or the first good pass after)
    std::string next_clock; // "HH:MM" of the next pass, the machine's clock
    std::string note; // "平台要求验证，下次检查 HH:MM" when refused, else ""
};

// A refused pass backs off; a pass that succeeded goes back to the base; any other failed pass (the
// network, an unreadable answer) keeps the current wait.
RefusalPace PaceAfterPass(WatchBackoff& backoff, bool refused, bool succeeded,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// "HH:MM" of a moment on the machine's clock.
std::string ClockText(std::chrono::system_clock::time_point when);

inline constexpr const char* kRefusedNotePrefix = "平台要求验证，下次检查 ";

} // namespace shangque

#pragma once
// Which watchers were running when the program ended, so that they start again at the next start when the
// start page's "启动时继续上次的监控" is ticked (the default; MonitorResume). Each page notes its own state in
// the watchers' section of the settings file when the merchant starts or stops it (or the platform stops
// it); the program's end leaves the notes as they are.
//
//   WatchResume::Note(context, WatchResume::kRefunds, true);      // the watch started
//   if (WatchResume::Wanted(context, WatchResume::kRefunds)) ...  // at start
#include <QString>

namespace shangque {

struct AppContext;

class WatchResume {
public:
    static constexpr const char* kGroupOrders = "开团提醒监控中";
    static constexpr const char* kRefunds = "新退款提醒监控中";

    // Notes whether the watcher `key` runs; false when the settings file could not be written.
    static bool Note(const AppContext& context, const char* key, bool running);
    // True when `key` was running at the end and the start page's option is on (on when never set).
    static bool Wanted(const AppContext& context, const char* key);
};

} // namespace shangque

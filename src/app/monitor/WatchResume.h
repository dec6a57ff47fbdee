#pragma once
// Which watchers were running when the program ended, so that they start again at the next start when the
// start page's "启动时继续上次的监控" is ticked (the default). Each page notes its own state in section
// [resume] of the settings file when the merchant starts or stops it (or the platform stops it); the
// program's end leaves the notes as they are.
//
//   WatchResume::Note(context, WatchResume::kRefunds, true);      // the watch started
//   if (WatchResume::Wanted(context, WatchResume::kRefunds)) ...  // at start
#include <QString>

namespace shangque {

struct AppContext;

class WatchResume {
public:
    static constexpr const char* kSection = "resume";
    static constexpr const char* kGroupOrders = "group_orders";
    static constexpr const char* kRefunds = "refunds";
    // The start page's check box (its objectName is its settings key).
    static constexpr const char* kOptionKey = "选择框3启动时继续上次的监控";

    // Notes whether the watcher `key` runs; false when the settings file could not be written.
    static bool Note(const AppContext& context, const char* key, bool running);
    // True when `key` was running at the end and the start page's option is on (on when never set).
    static bool Wanted(const AppContext& context, const char* key);
    // The start page's option as the settings file holds it.
    static bool OptionOn(const AppContext& context);
};

} // namespace shangque

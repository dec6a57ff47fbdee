#pragma once
// Watches survive a restart. The start page's option "启动时继续上次的监控" (on unless the merchant turns it
// off) is kept in the settings file; each watcher keeps what it was doing in section "继续监控" of the same
// file, and starts again from it at the next start while the option is on.
//
//   SettingsFile file(SettingsFile::DefaultPath());
//   file.Load();
//   if (MonitorResume::Enabled(file)) { auto state = CompetitorWatchState::Load(file); ... }
//   state.Store(file); file.Save();
#include "store/SettingsFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shangque {

struct MonitorResume {
    // The check box's objectName is its key, like the other start-page controls.
    static constexpr const char* kSection = "选择框";
    static constexpr const char* kKey = "选择框3启动时继续上次的监控";
    static constexpr const char* kCaption = "启动时继续上次的监控";
    // The section where the watchers keep their state.
    static constexpr const char* kStateSection = "继续监控";

    // On when the file does not say "0".
    static bool Enabled(const SettingsFile& file);
    static void SetEnabled(SettingsFile& file, bool on);
};

// What the competitor monitor was doing: the goods ids marked "√", in grid order, and the refresh timer's
// period (0 = stopped).
struct CompetitorWatchState {
    static constexpr const char* kMarkedKey = "对手监控宝贝";
    static constexpr const char* kPeriodKey = "对手监控间隔";

    std::vector<std::string> marked;
    std::int64_t period_ms = 0;

    // Ids that are not all digits are dropped.
    static CompetitorWatchState Load(const SettingsFile& file);
    void Store(SettingsFile& file) const;
};

} // namespace shangque

/*
 * Stores each watcher's resume flag as "1" or "0" in MonitorResume's state section of the app
 * settings file; Wanted also requires MonitorResume::Enabled on that same file.
 */
#include "monitor/WatchResume.h"

#include "frame/AppSettingsFile.h"
#include "monitor/MonitorResume.h"
#include "store/SettingsFile.h"

namespace shangque {

bool WatchResume::Note(const AppContext& context, const char* key, bool running)
{
    SettingsFile file = LoadAppSettings(context);
    file.Set(MonitorResume::kStateSection, key, running ? "1" : "0");
    return file.Save();
}

bool WatchResume::Wanted(const AppContext& context, const char* key)
{
    const SettingsFile file = LoadAppSettings(context);
    return file.Get(MonitorResume::kStateSection, key) == "1" && MonitorResume::Enabled(file);
}

} // namespace shangque

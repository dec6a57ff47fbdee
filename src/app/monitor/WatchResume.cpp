#include "monitor/WatchResume.h"

#include "frame/AppContext.h"
#include "monitor/MonitorResume.h"
#include "store/SettingsFile.h"

namespace shangque {

namespace {

SettingsFile Settings(const AppContext& context)
{
    SettingsFile file(context.settingsPath.isEmpty() ? SettingsFile::DefaultPath()
                                                     : std::filesystem::path(context.settingsPath.toStdString()));
    file.Load();
    return file;
}

} // namespace

bool WatchResume::Note(const AppContext& context, const char* key, bool running)
{
    SettingsFile file = Settings(context);
    file.Set(MonitorResume::kStateSection, key, running ? "1" : "0");
    return file.Save();
}

bool WatchResume::Wanted(const AppContext& context, const char* key)
{
    const SettingsFile file = Settings(context);
    return file.Get(MonitorResume::kStateSection, key) == "1" && MonitorResume::Enabled(file);
}

} // namespace shangque

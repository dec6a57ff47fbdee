#include "monitor/WatchResume.h"

#include "frame/AppContext.h"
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

// A check box's saved state: "0"/"false" is off; anything else, or nothing, leaves the default.
bool OnUnlessOff(const std::string& value)
{
    return value != "0" && value != "false";
}

} // namespace

bool WatchResume::Note(const AppContext& context, const char* key, bool running)
{
    SettingsFile file = Settings(context);
    file.Set(kSection, key, running ? "1" : "0");
    return file.Save();
}

bool WatchResume::OptionOn(const AppContext& context)
{
    // the start page binds its check boxes like its other controls: the key is the box's name, in
    // whichever section the binding keeps check boxes
    const SettingsFile file = Settings(context);
    for (const std::string& section : file.Sections())
        if (file.Has(section, kOptionKey))
            return OnUnlessOff(file.Get(section, kOptionKey));
    return true;
}

bool WatchResume::Wanted(const AppContext& context, const char* key)
{
    const SettingsFile file = Settings(context);
    return file.Get(kSection, key) == "1" && OptionOn(context);
}

} // namespace shangque

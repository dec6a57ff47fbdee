/*
 * Builds the settings file from the context's path, or from the default place when that path is
 * empty; LoadAppSettings also reads it.
 */
#include "frame/AppSettingsFile.h"

#include "frame/AppContext.h"

namespace shangque {

SettingsFile AppSettingsFile(const AppContext& context)
{
    return SettingsFile(context.settingsPath.isEmpty() ? SettingsFile::DefaultPath()
                                                       : std::filesystem::path(context.settingsPath.toStdString()));
}

SettingsFile LoadAppSettings(const AppContext& context)
{
    SettingsFile file = AppSettingsFile(context);
    // Load's result is not checked; the file is returned either way.
    file.Load();
    return file;
}

} // namespace shangque

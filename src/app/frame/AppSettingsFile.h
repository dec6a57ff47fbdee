#pragma once
// The program's settings file: the context's path (tests give one), else the default place.
//
//   SettingsFile file = LoadAppSettings(m_context);   // read; an absent file reads as empty
//   file.Set("section", "key", "1");  file.Save();
#include "store/SettingsFile.h"

namespace shangque {

struct AppContext;

// The settings file of `context`, not read yet.
SettingsFile AppSettingsFile(const AppContext& context);
// The same, read.
SettingsFile LoadAppSettings(const AppContext& context);

} // namespace shangque

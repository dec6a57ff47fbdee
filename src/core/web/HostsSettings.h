#pragma once
// Hosts in the settings file: section "hosts", one "key=base URL" line per host key. The first start
// writes every key with its default, so the file shows what can be changed; later starts read it back.
// Per-run overrides (Hosts::Override) are never written.
//
//   SettingsFile file(SettingsFile::DefaultPath());
//   file.Load();
//   if (LoadHosts(file)) file.Save();   // true when defaults were added to the file
#include "store/SettingsFile.h"

namespace shangque {

inline constexpr const char* kHostsSection = "hosts";

// Reads section "hosts" into Hosts (unknown keys and bad values are skipped and left in the file as
// they are) and adds every missing key with its current value. True when the file gained keys.
bool LoadHosts(SettingsFile& file);

// Writes the configured value of every key into section "hosts".
void SaveHosts(SettingsFile& file);

} // namespace shangque

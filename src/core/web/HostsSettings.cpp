/*
 * Moves host settings between a SettingsFile's "hosts" section and Hosts. It reads the file first
 * and then adds the missing keys, so the values it adds are the ones now in force.
 */
#include "web/HostsSettings.h"

#include "web/Hosts.h"

#include <map>

namespace shangque {

bool LoadHosts(SettingsFile& file)
{
    std::map<std::string, std::string> values;
    for (const auto& key : file.Keys(kHostsSection))
        values[key] = file.Get(kHostsSection, key);
    Hosts::LoadFrom(values);
    bool added = false;
    for (const auto& [key, url] : Hosts::SavedValues()) {
        // Only absent keys are written, so entries that Hosts rejected stay in the file as typed.
        if (!file.Has(kHostsSection, key)) {
            file.Set(kHostsSection, key, url);
            added = true;
        }
    }
    return added;
}

void SaveHosts(SettingsFile& file)
{
    for (const auto& [key, url] : Hosts::SavedValues())
        file.Set(kHostsSection, key, url);
}

} // namespace shangque

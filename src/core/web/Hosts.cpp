/*
 * Keeps a process-wide table of base URLs per host key. The defaults fill the configured map, Set
 * and LoadFrom replace its values, and Override fills a second map that Get checks first. Every
 * write passes through Put, which validates before locking and strips trailing slashes.
 * SavedValues copies only the configured map, and Authority, HostLine and IsValidBaseUrl are plain
 * string helpers.
 */
#include "web/Hosts.h"

#include <algorithm>
#include <mutex>

namespace shangque {

namespace {

struct HostDefault {
    const char* key;
    const char* url;
};

// The platform's and the services' public hosts. The maker's own hosts (announcement, statistics)
// are not known and stay empty, so they are not contacted until configured.
constexpr HostDefault kDefaults[] = {
    { "search_api", "https://apiv3.yangkeduo.com" },
    { "public_api", "https://apiv3.yangkeduo.com" },
    { "old_public_api", "https://api.yangkeduo.com" },
    { "mobile_web", "https://mobile.yangkeduo.com" },
    { "merchant", "https://mms.pinduoduo.com" },
    { "order_list", "https://mms.yangkeduo.com" },
    { "consumer_web", "https://mobile.yangkeduo.com" },
    { "announcement", "" },
    { "statistics", "" },
    { "parcel_query", "https://sp0.baidu.com/9_Q4sjW91Qh3otqbppnN2DJv" },
    { "parcel_secure", "https://sp0.baidu.com/9_Q4sjW91Qh3otqbppnN2DJv" },
    { "parcel_captcha", "https://vcode.baidu.com" },
    { "parcel_site", "https://www.kuaidi100.com" },
    { "search_engine_result", "https://www.baidu.com/s?" },
};

// Both maps change only under mutex. Configured holds every default key after ResetLocked, and Put
// adds only known keys, so a miss there means an unknown key.
struct HostTable {
    std::mutex mutex;
    std::map<std::string, std::string> configured;
    std::map<std::string, std::string> overrides;

    HostTable() { ResetLocked(); }
    // The caller holds mutex, except in the constructor. Clearing overrides here is what makes
    // Reset drop per-run values.
    void ResetLocked()
    {
        configured.clear();
        overrides.clear();
        for (const auto& entry : kDefaults)
            configured[entry.key] = entry.url;
    }
};

HostTable& Table()
{
    static HostTable table;
    return table;
}

std::string Normalised(std::string url)
{
    while (!url.empty() && url.back() == '/' && !url.ends_with("://"))
        url.pop_back();
    return url;
}

// Writes a checked base URL into one of the table's maps; false, changing nothing, for an unknown key
// or a bad URL.
bool Put(std::map<std::string, std::string> HostTable::*map, const std::string& key, const std::string& base_url)
{
    // Both checks read no table state, so they run before locking, and a rejection leaves both
    // maps untouched.
    if (!Hosts::IsKnownKey(key) || !Hosts::IsValidBaseUrl(base_url))
        return false;
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    (table.*map)[key] = Normalised(base_url);
    return true;
}

} // namespace

const std::vector<std::string>& Hosts::Keys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list;
        for (const auto& entry : kDefaults)
            list.emplace_back(entry.key);
        return list;
    }();
    return keys;
}

bool Hosts::IsKnownKey(const std::string& key)
{
    const auto& keys = Keys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string Hosts::Default(const std::string& key)
{
    for (const auto& entry : kDefaults)
        if (key == entry.key)
            return entry.url;
    return {};
}

std::string Hosts::Get(const std::string& key)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    // An override wins even when it is "", which turns a host off for this run.
    if (auto it = table.overrides.find(key); it != table.overrides.end())
        return it->second;
    if (auto it = table.configured.find(key); it != table.configured.end())
        return it->second;
    return {};
}

bool Hosts::Set(const std::string& key, const std::string& base_url)
{
    return Put(&HostTable::configured, key, base_url);
}

bool Hosts::Override(const std::string& key, const std::string& base_url)
{
    return Put(&HostTable::overrides, key, base_url);
}

bool Hosts::ParseOverride(const std::string& argument, std::string* error)
{
    const auto eq = argument.find('=');
    const std::string key = argument.substr(0, eq);
    if (eq == std::string::npos || key.empty()) {
        if (error)
            *error = "expected KEY=URL, got \"" + argument + "\"";
        return false;
    }
    if (!IsKnownKey(key)) {
        if (error)
            *error = "unknown host key \"" + key + "\"";
        return false;
    }
    const std::string url = argument.substr(eq + 1);
    // The key is already known here, so a false result can only mean a bad URL.
    if (!Override(key, url)) {
        if (error)
            *error = "host " + key + " needs an http:// or https:// URL, got \"" + url + "\"";
        return false;
    }
    return true;
}

void Hosts::LoadFrom(const std::map<std::string, std::string>& values)
{
    // Each Set locks separately and its false result is ignored, so bad entries are simply
    // skipped.
    for (const auto& [key, url] : values)
        Set(key, url);
}

std::map<std::string, std::string> Hosts::SavedValues()
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    return table.configured;
}

void Hosts::Reset()
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    table.ResetLocked();
}

std::string Hosts::Authority(const std::string& base_url)
{
    const auto scheme = base_url.find("://");
    if (scheme == std::string::npos)
        return {};
    std::string rest = base_url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string::npos)
        rest = rest.substr(at + 1);
    return rest;
}

std::string Hosts::HostLine(const std::string& base_url)
{
    const std::string authority = Authority(base_url);
    return authority.empty() ? std::string() : "Host: " + authority;
}

bool Hosts::IsValidBaseUrl(const std::string& base_url)
{
    if (base_url.empty())
        return true;
    if (base_url.rfind("http://", 0) != 0 && base_url.rfind("https://", 0) != 0)
        return false;
    // Whitespace, CR and LF are refused so that a stored URL cannot split the single line HostLine
    // builds from it.
    if (base_url.find_first_of(" \t\r\n") != std::string::npos)
        return false;
    return !Authority(base_url).empty();
}

} // namespace shangque

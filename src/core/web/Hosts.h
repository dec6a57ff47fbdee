#pragma once
// The base URLs of every outside host the system talks to, one setting per key (search_api, merchant,
// ...). A base URL has a scheme and may carry a fixed path prefix ("https://sp0.example.com/abc");
// "" means "do not contact". Values come from the defaults, then the settings file (section "hosts"),
// then per-run overrides (`--host KEY=URL`), which are never written back. Process-wide, thread-safe.
//
//   std::string url = Hosts::Get("public_api") + "/v3/goods/" + id;
//   std::string line = Hosts::HostLine(Hosts::Get("mobile_web"));   // "Host: mobile.yangkeduo.com"
#include <map>
#include <string>
#include <vector>

namespace shangque {

class Hosts {
public:
    static const std::vector<std::string>& Keys();
    static bool IsKnownKey(const std::string& key);
    static std::string Default(const std::string& key);

    // The base URL in force for key (override, else configured value); "" for an unknown key.
    static std::string Get(const std::string& key);
    // Configured value (kept by SaveTo). False, changing nothing, for an unknown key or a value that
    // is neither empty nor an http/https URL. A final "/" is dropped.
    static bool Set(const std::string& key, const std::string& base_url);
    // Per-run value that wins over the configured one and is never saved; same checks as Set.
    static bool Override(const std::string& key, const std::string& base_url);
    // "KEY=URL" as given on the command line; on failure `error` says why (nothing changes).
    static bool ParseOverride(const std::string& argument, std::string* error = nullptr);

    // Configured values from a key -> value map (unknown keys and bad values are skipped; missing keys
    // keep their value), and the configured values of every key, for writing back.
    static void LoadFrom(const std::map<std::string, std::string>& values);
    static std::map<std::string, std::string> SavedValues();
    // Back to the defaults with no overrides.
    static void Reset();

    // "Host: " + the host (and port, when given) of a base URL; "" when it has none.
    static std::string HostLine(const std::string& base_url);
    // The host and port part of a base URL ("mms.pinduoduo.com"); "" when it has none.
    static std::string Authority(const std::string& base_url);
    // True for "" and for http:// or https:// URLs with a host.
    static bool IsValidBaseUrl(const std::string& base_url);
};

} // namespace shangque

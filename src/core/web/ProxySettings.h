#pragma once
// The process-wide proxy used by HttpClient::Fetch and FetchDetached: address, user and password.
// Empty address = no proxy (the default). Thread-safe; set it once from the settings or the command
// line, and every later request reads the current value. The password is never logged or shown.
#include <string>

namespace shangque {

struct ProxyConfig {
    std::string address; // "host:port" or "http://host:port"; empty = no proxy
    std::string user;
    std::string password;
};

class ProxySettings {
public:
    static ProxyConfig Get();
    static void Set(const ProxyConfig& config);
    static void Clear() { Set(ProxyConfig {}); }
};

} // namespace shangque

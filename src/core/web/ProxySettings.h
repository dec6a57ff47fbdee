#pragma once
// The process-wide proxy used by every request of HttpClient (Fetch, FetchDetached, FetchEx without a
// proxy of its own): address, user and password. Empty address = no proxy (the default). Thread-safe;
// set it from the settings file's section "proxy" (the window) or the command line's --proxy, and every
// later request reads the current value. The password is never logged, shown or written to a file: the
// window keeps it in the system's secret store.
//
//   ProxyConfig config;
//   std::string error;
//   if (ProxySettings::Parse("socks5://user:pw@10.1.2.3:1080", config, error)) ProxySettings::Set(config);
//   ProxySettings::Set(ProxySettings::FromSettings(file));        // address and user; the password comes apart
#include <string>

namespace shangque {

class SettingsFile;

struct ProxyConfig {
    std::string address; // "host:port" or "scheme://host:port" (http, https, socks4, socks4a, socks5, socks5h)
    std::string user;
    std::string password;

    bool operator==(const ProxyConfig&) const = default;
};

class ProxySettings {
public:
    static constexpr const char* kSection = "proxy";
    static constexpr const char* kAddressKey = "address";
    static constexpr const char* kUserKey = "user";

    static ProxyConfig Get();
    static void Set(const ProxyConfig& config);
    static void Clear() { Set(ProxyConfig {}); }

    // Reads "[scheme://][user[:password]@]host:port" (user and password percent-encoded). False with a
    // message for the user (which never repeats the password) when it is not such an address; "" gives
    // no proxy.
    static bool Parse(const std::string& text, ProxyConfig& config, std::string& error);
    // True for an address ProxyConfig can carry: "[scheme://]host:port" with a known scheme, a port of
    // digits and nothing that could end a header line.
    static bool IsValidAddress(const std::string& address);

    // Section "proxy" of the settings file: address and user (an invalid address gives no proxy). The
    // password is never in the file.
    static ProxyConfig FromSettings(const SettingsFile& file);
    // Writes address and user into section "proxy" (and never the password).
    static void ToSettings(SettingsFile& file, const ProxyConfig& config);
};

} // namespace shangque

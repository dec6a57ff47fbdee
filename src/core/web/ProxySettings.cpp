#include "web/ProxySettings.h"

#include "store/SettingsFile.h"
#include "util/Encoding.h"

#include <algorithm>
#include <mutex>

namespace shangque {

namespace {

std::mutex& Mutex()
{
    // Function-local statics are built on first use, so the lock and the config exist before any
    // caller, whatever the order of static initialisation.
    static std::mutex mutex;
    return mutex;
}

ProxyConfig& Current()
{
    static ProxyConfig config;
    return config;
}

constexpr const char* kSchemes[] = { "http", "https", "socks4", "socks4a", "socks5", "socks5h" };

bool IsPort(const std::string& text)
{
    // Allowing at most five digits keeps std::stoi from throwing on an overlong number; 0 and
    // values above 65535, such as 99999, are then refused below.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int port = std::stoi(text);
    return port > 0 && port < 65536;
}

} // namespace

ProxyConfig ProxySettings::Get()
{
    std::lock_guard lock(Mutex());
    return Current();
}

void ProxySettings::Set(const ProxyConfig& config)
{
    std::lock_guard lock(Mutex());
    Current() = config;
}

bool ProxySettings::IsValidAddress(const std::string& address)
{
    std::string rest = address;
    if (const auto mark = rest.find("://"); mark != std::string::npos) {
        std::string scheme = rest.substr(0, mark);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
        if (std::find(std::begin(kSchemes), std::end(kSchemes), scheme) == std::end(kSchemes))
            return false;
        rest = rest.substr(mark + 3);
    }
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    // The last colon splits off the port, so "[::1]:8080" gives host "[::1]"; colon == 0 means an
    // empty host.
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || !IsPort(rest.substr(colon + 1)))
        return false;
    const std::string host = rest.substr(0, colon);
    // a host name, an IPv4 address or a bracketed IPv6 address; nothing else reaches libcurl
    return host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_[]:")
        == std::string::npos;
}

bool ProxySettings::Parse(const std::string& text, ProxyConfig& config, std::string& error)
{
    // The config is reset first, so after any failure it holds the empty no-proxy value.
    config = {};
    if (text.empty())
        return true;
    std::string scheme;
    std::string rest = text;
    if (const auto mark = rest.find("://"); mark != std::string::npos) {
        scheme = rest.substr(0, mark + 3);
        rest = rest.substr(mark + 3);
    }
    std::string user;
    std::string password;
    if (const auto at = rest.rfind('@'); at != std::string::npos) {
        const std::string credentials = rest.substr(0, at);
        rest = rest.substr(at + 1);
        const auto colon = credentials.find(':');
        user = UrlDecode(credentials.substr(0, colon), true);
        if (colon != std::string::npos)
            password = UrlDecode(credentials.substr(colon + 1), true);
        if (user.empty()) {
            error = "the proxy's user name is empty";
            return false;
        }
    }
    const std::string address = scheme + rest;
    if (!IsValidAddress(address)) {
        // The message quotes only the scheme and host:port, never the credentials.
        error = "the proxy must be given as [scheme://][user[:password]@]host:port (not '" + address + "')";
        return false;
    }
    config.address = address;
    config.user = user;
    config.password = password;
    return true;
}

ProxyConfig ProxySettings::FromSettings(const SettingsFile& file)
{
    ProxyConfig config;
    const std::string address = file.Get(kSection, kAddressKey);
    if (address.empty() || !IsValidAddress(address))
        return config;
    config.address = address;
    config.user = file.Get(kSection, kUserKey);
    // A user holding a line break is dropped, but the address is kept.
    if (config.user.find_first_of("\r\n") != std::string::npos)
        config.user.clear();
    return config;
}

void ProxySettings::ToSettings(SettingsFile& file, const ProxyConfig& config)
{
    file.Set(kSection, kAddressKey, config.address);
    file.Set(kSection, kUserKey, config.user);
}

} // namespace shangque

#include "web/ProxySettings.h"

#include <mutex>

namespace shangque {

namespace {

std::mutex& Mutex()
{
    static std::mutex mutex;
    return mutex;
}

ProxyConfig& Current()
{
    static ProxyConfig config;
    return config;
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

} // namespace shangque

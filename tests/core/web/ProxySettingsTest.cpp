// The proxy setting: the --proxy text, the settings file's section "proxy" (never the password), and
// addresses that could change what reaches libcurl.
#include "store/SettingsFile.h"
#include "web/ProxySettings.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

TEST(ProxySettings, ParsesAddressesAndRefusesWhatIsNone)
{
    struct Case {
        const char* text;
        bool ok;
        ProxyConfig config;
    } cases[] = {
        {"", true, {}},
        {"127.0.0.1:8888", true, {"127.0.0.1:8888", "", ""}},
        {"http://proxy.example.com:3128", true, {"http://proxy.example.com:3128", "", ""}},
        {"socks5://bob:s%40cret@10.0.0.2:1080", true, {"socks5://10.0.0.2:1080", "bob", "s@cret"}},
        {"http://bob@[::1]:8080/", true, {"http://[::1]:8080/", "bob", ""}},
        {"proxy.example.com", false, {}},        // no port
        {"proxy.example.com:99999", false, {}},  // no such port
        {"ftp://proxy.example.com:21", false, {}},
        {"http://:pw@proxy.example.com:80", false, {}},
        {"proxy.example.com:80\r\nX: 1", false, {}},
        {"pro xy:80", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProxyConfig config{"stale", "stale", "stale"};
        std::string error;
        EXPECT_EQ(ProxySettings::Parse(c.text, config, error), c.ok);
        if (c.ok)
            EXPECT_EQ(config, c.config);
        else
            EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("cret"), std::string::npos); // a password never comes back in a message
    }
}

TEST(ProxySettings, SettingsSectionKeepsAddressAndUserButNeverThePassword)
{
    SettingsFile file("unused.ini");
    file.FromText("[hosts]\r\nsearch_api=https://x.example\r\n");
    ProxySettings::ToSettings(file, {"127.0.0.1:8888", "bob", "secret"});
    EXPECT_EQ(file.ToText().find("secret"), std::string::npos);
    EXPECT_EQ(file.Get("hosts", "search_api"), "https://x.example");
    EXPECT_EQ(ProxySettings::FromSettings(file), (ProxyConfig{"127.0.0.1:8888", "bob", ""}));

    file.Set("proxy", "address", "not a proxy");
    EXPECT_EQ(ProxySettings::FromSettings(file), ProxyConfig{}); // a broken line means no proxy
}

} // namespace
} // namespace shangque

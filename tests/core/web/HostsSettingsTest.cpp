#include "web/Hosts.h"
#include "web/HostsSettings.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

TEST(HostsSettings, FirstStartWritesDefaultsLaterStartsReadThem)
{
    Hosts::Reset();
    SettingsFile file("unused.ini");
    file.FromText("[编辑框]\r\nx=1\r\n[hosts]\r\nmerchant=http://127.0.0.1:9\r\nbogus=http://x\r\nsearch_api=ftp://no\r\n");
    EXPECT_TRUE(LoadHosts(file));
    EXPECT_EQ(Hosts::Get("merchant"), "http://127.0.0.1:9");
    EXPECT_EQ(Hosts::Get("search_api"), Hosts::Default("search_api"));
    EXPECT_EQ(file.Get("hosts", "public_api"), Hosts::Default("public_api"));
    EXPECT_EQ(file.Get("hosts", "announcement"), "");
    EXPECT_TRUE(file.Has("hosts", "announcement"));
    EXPECT_EQ(file.Get("hosts", "bogus"), "http://x");    // left as it was
    EXPECT_EQ(file.Get("hosts", "search_api"), "ftp://no"); // not overwritten behind the user's back
    EXPECT_EQ(file.Get("编辑框", "x"), "1");
    EXPECT_FALSE(LoadHosts(file)); // nothing missing any more

    Hosts::Override("merchant", "http://override");
    Hosts::Set("public_api", "https://api.example.com");
    SaveHosts(file);
    EXPECT_EQ(file.Get("hosts", "merchant"), "http://127.0.0.1:9"); // per-run values are not saved
    EXPECT_EQ(file.Get("hosts", "public_api"), "https://api.example.com");
    Hosts::Reset();
}

} // namespace
} // namespace shangque

#include "web/Hosts.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

class HostsTest : public ::testing::Test {
protected:
    void SetUp() override { Hosts::Reset(); }
    void TearDown() override { Hosts::Reset(); }
};

TEST_F(HostsTest, EveryKeyHasAnHttpsDefaultExceptTheMakersOwn)
{
    const std::vector<std::string> expected = {
        "search_api",   "public_api", "old_public_api", "mobile_web",    "merchant",      "order_list",  "consumer_web",
        "announcement", "statistics", "parcel_query",   "parcel_secure", "parcel_captcha", "parcel_site",
        "search_engine_result"};
    EXPECT_EQ(Hosts::Keys(), expected);
    for (const auto& key : Hosts::Keys()) {
        EXPECT_TRUE(Hosts::IsKnownKey(key));
        const std::string url = Hosts::Get(key);
        if (key == "announcement" || key == "statistics")
            EXPECT_EQ(url, "") << key;
        else
            EXPECT_EQ(url.rfind("https://", 0), 0u) << key << " " << url;
    }
    EXPECT_FALSE(Hosts::IsKnownKey("nope"));
    EXPECT_EQ(Hosts::Get("nope"), "");
}

TEST_F(HostsTest, OverridesWinAndAreNotSaved)
{
    ASSERT_TRUE(Hosts::Set("merchant", "https://mms.example.com/"));
    EXPECT_EQ(Hosts::Get("merchant"), "https://mms.example.com");
    ASSERT_TRUE(Hosts::ParseOverride("merchant=http://127.0.0.1:5000"));
    EXPECT_EQ(Hosts::Get("merchant"), "http://127.0.0.1:5000");
    EXPECT_EQ(Hosts::SavedValues().at("merchant"), "https://mms.example.com");

    struct Bad {
        const char* argument;
        const char* error;
    };
    const Bad bad[] = {
        {"merchant", "expected KEY=URL, got \"merchant\""},
        {"=http://x", "expected KEY=URL, got \"=http://x\""},
        {"nokey=http://x", "unknown host key \"nokey\""},
        {"merchant=ftp://x", "host merchant needs an http:// or https:// URL, got \"ftp://x\""},
        {"merchant=http://", "host merchant needs an http:// or https:// URL, got \"http://\""},
    };
    for (const auto& b : bad) {
        std::string error;
        EXPECT_FALSE(Hosts::ParseOverride(b.argument, &error));
        EXPECT_EQ(error, b.error);
    }
    EXPECT_EQ(Hosts::Get("merchant"), "http://127.0.0.1:5000");
    EXPECT_TRUE(Hosts::ParseOverride("statistics=")); // empty: do not contact
    EXPECT_EQ(Hosts::Get("statistics"), "");
}

TEST_F(HostsTest, LoadSkipsUnknownKeysAndBadValues)
{
    Hosts::LoadFrom({{"public_api", "https://api.example.com"}, {"bogus", "https://x"}, {"search_api", "x y"}});
    EXPECT_EQ(Hosts::Get("public_api"), "https://api.example.com");
    EXPECT_EQ(Hosts::Get("search_api"), Hosts::Default("search_api"));
    EXPECT_EQ(Hosts::SavedValues().count("bogus"), 0u);
    EXPECT_EQ(Hosts::SavedValues().size(), Hosts::Keys().size());
}

TEST_F(HostsTest, HostLineComesFromTheBaseUrl)
{
    EXPECT_EQ(Hosts::HostLine("https://mobile.yangkeduo.com"), "Host: mobile.yangkeduo.com");
    EXPECT_EQ(Hosts::HostLine("http://127.0.0.1:8080/prefix/x"), "Host: 127.0.0.1:8080");
    EXPECT_EQ(Hosts::HostLine(""), "");
}

} // namespace
} // namespace shangque

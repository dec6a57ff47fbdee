/*
 * Tests cookie text handling and the shared browser cookie store. CookieJar's static helpers merge
 * cookie strings in three styles (Merge, MergeEx and Combine). They also pick out names, values,
 * hosts and sites, and move cookies into and out of BrowserCookieStore. The store is a
 * process-wide instance, so the fixture clears it before and after each test. Listeners on the
 * store are told of each cookie added or removed, and a value of deleted in new text removes the
 * cookie of that name.
 */
#include "web/BrowserCookieStore.h"
#include "web/CookieJar.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

// Old cookie text, new cookie text, and the expected result of combining them.
struct MergeCase {
    const char* oldText;
    const char* newText;
    const char* expected;
};

TEST(CookieJar, MergeReplacesWhereTheValueStandsAndDropsDeleted)
{
    // Merge keeps the old order and writes "; " between items with a ";" after the last; it
    // replaces values in place and appends new names. When nothing remains, the result is empty.
    const MergeCase cases[] = {
        {"a=1; b=2;", "b=3;", "a=1; b=3;"},
        {"a=1;", "x=deleted;", "a=1;"},
        {"x=5;", "x=deleted;", ""},
        {"a=1; b=2", "c=3", "a=1; b=2; c=3;"},
        {"", "a=1; b=2", "a=1; b=2;"},
        {"a=1;b=2;", "", "a=1; b=2;"},
        {"", "", ""},
        {"A=1; b=2;", "a=9;", "a=9; b=2;"},         // names match ignoring case
        {"uid=1; x=2;", "id=7;", "uid=1; x=2; id=7;"}, // whole names only: id is not uid
        {"a=1; ba=1;", "a=2;", "a=2; ba=1;"},       // the value of another cookie is left alone
        {"a=1; b=;", "c=3", "a=1; c=3;"},           // empty values are dropped
        {"a=1; flag; b=2", "b=3", "a=1; flag; b=3;"}, // items without "=" are carried along
        {"t=x==; a=1", "t=y==", "t=y==; a=1;"},     // values that hold "="
        {"a=1", "junk; b=2", "a=1; b=2;"},          // new items without "=" make no cookie
        {"a=\xD5; b=2", "b=3", "a=\xD5; b=3;"},       // a stray non-UTF-8 byte never hides a separator
    };
    for (const auto& c : cases)
        EXPECT_EQ(CookieJar::Merge(c.oldText, c.newText), c.expected) << c.oldText << " + " << c.newText;
}

TEST(CookieJar, MergeExPutsNewItemsFirst)
{
    // MergeEx writes new items first, then the old items not replaced, and adds no trailing
    // semicolon.
    const MergeCase cases[] = {
        {"a=1;b=2", "b=3;c=4", "b=3; c=4; a=1"},
        {"a=1; b=2;", "b=deleted", "a=1"},
        {"", "a=1; b=2", "a=1; b=2"},
        {"a=1; b=2", "", "a=1; b=2"},
        {"a=1;a=1", "", "a=1"},             // identical items once
        {"x=\xE4;y=1", "y=2", "y=2; x=\xE4"},
        {"B=1", "b=2", "b=2; B=1"},          // names compared exactly
        {"", "", ""},
        {"a = 1 ; b=2", "c=3", "c=3; a=1; b=2"}, // spaces removed
    };
    for (const auto& c : cases)
        EXPECT_EQ(CookieJar::MergeEx(c.oldText, c.newText), c.expected) << c.oldText << " + " << c.newText;
}

TEST(CookieJar, CombineWritesWithoutSpaces)
{
    // Items with an empty name or an empty value are dropped.
    const MergeCase cases[] = {
        {"a=1;b=2;", "b=deleted;", "a=1;"},
        {"a=1; b=2", "b=3; c=4", "a=1;b=3;c=4;"},
        {"a=1; b=2", "", "a=1;b=2"}, // an empty new text returns the old one as it is (spaces removed)
        {"a=1;=x;y=", "c=3", "a=1;c=3;"},
        {"", "a=1", "a=1;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CookieJar::Combine(c.oldText, c.newText), c.expected) << c.oldText << " + " << c.newText;
}

TEST(CookieJar, NameAndValueOf)
{
    // NameOf trims spaces and returns the part before =, or the whole item when there is no =.
    EXPECT_EQ(CookieJar::NameOf(" a=1 "), "a");
    EXPECT_EQ(CookieJar::NameOf(" flag "), "flag");
    EXPECT_EQ(CookieJar::NameOf("=x"), "");

    struct Case {
        const char* text;
        const char* name;
        bool bare;
        const char* expected;
    };
    // ValueOf matches whole names, ignoring case. With bare false it returns name=value, using the
    // name as asked (b=2 for B=2), and an empty value counts as absent.
    const Case cases[] = {
        {"a=1; B=2", "b", false, "b=2"},
        {"a=1; B=2", "b", true, "2"},
        {"a=1; B=2", "c", false, ""},
        {"a=1; b=", "b", false, ""},
        {"api_uid=Ci0gXl==; x=1", "api_uid", true, "Ci0gXl=="}, // Base64 values keep their "="
        {"t=12:34; x=1", "t", true, "12"},                        // a ":" ends the value
        {"uid=5; id=7", "id", true, "7"},
        {"", "a", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CookieJar::ValueOf(c.text, c.name, c.bare), c.expected) << c.text << " / " << c.name;
}

TEST(CookieJar, HostAndSiteOf)
{
    struct Case {
        const char* url;
        bool twoLabels;
        bool keepPort;
        const char* expected;
    };
    // twoLabels cuts the host to its last two labels, except single labels and numeric addresses.
    // keepPort keeps the port, the scheme is optional, and the host is lower-cased.
    const Case hosts[] = {
        {"https://MMS.Pinduoduo.com/home?x=1", false, false, "mms.pinduoduo.com"},
        {"https://mms.pinduoduo.com/home", true, false, "pinduoduo.com"},
        {"http://a.b.c.example.com:8080/x", true, false, "example.com"},
        {"http://127.0.0.1:8080/x", false, true, "127.0.0.1:8080"},
        {"http://localhost:8080/x", true, false, "localhost"}, // a single label stays
        {"http://127.0.0.1:8080/x", true, false, "127.0.0.1"}, // an address is not cut into labels
        {"mobile.yangkeduo.com/goods.html", true, false, "yangkeduo.com"},
        {"", true, false, ""},
        // only the URL's own host counts: another address in its query or path, a user part, a port
        {"https://img.cdn-pics.com/a.png?r=http://mms.pinduoduo.com/", true, false, "cdn-pics.com"},
        {"https://img.cdn-pics.com/a.png?r=http://mms.pinduoduo.com/", false, false, "img.cdn-pics.com"},
        {"http://pics.example.org/redirect/http://mms.pinduoduo.com/x", true, false, "example.org"},
        {"https://mms.pinduoduo.com@evil.example.net/x", true, false, "example.net"},
        {"http://[::1]:8080/x", false, true, "[::1]:8080"},
        {"HTTPS://MMS.PINDUODUO.COM", false, false, "mms.pinduoduo.com"},
    };
    for (const auto& c : hosts)
        EXPECT_EQ(CookieJar::HostOf(c.url, c.twoLabels, c.keepPort), c.expected) << c.url;

    // SiteOf accepts text without a scheme and drops the port; its flag acts like twoLabels.
    EXPECT_EQ(CookieJar::SiteOf("MMS.pinduoduo.com/userinfo", true), "pinduoduo.com");
    EXPECT_EQ(CookieJar::SiteOf("https://mms.pinduoduo.com:443/x", false), "mms.pinduoduo.com");
    EXPECT_EQ(CookieJar::SiteOf("localhost:9000", true), "localhost");
    EXPECT_EQ(CookieJar::SiteOf("pics.example.org/a.png?r=http://mms.pinduoduo.com/", true), "example.org");
}

class CookieStoreTest : public ::testing::Test {
protected:
    // Clearing the shared store on both sides stops cookies of one test from reaching another.
    void SetUp() override { BrowserCookieStore::Instance().Clear(); }
    void TearDown() override { BrowserCookieStore::Instance().Clear(); }
};

TEST_F(CookieStoreTest, WriteThenReadByRegistrableDomain)
{
    // Items without = are dropped on write, and values keep their inner = signs. StoreRead joins
    // the items with "; " and adds no trailing semicolon.
    CookieJar::StoreWrite("pinduoduo.com", "a=1; b=x=y; junk; c=3;");
    EXPECT_EQ(CookieJar::StoreRead("pinduoduo.com"), "a=1; b=x=y; c=3");
    // hosts below the domain see the cookies, other domains do not
    EXPECT_EQ(BrowserCookieStore::Instance().Read("https://mms.pinduoduo.com/x", false), "a=1; b=x=y; c=3");
    EXPECT_EQ(CookieJar::StoreRead("yangkeduo.com"), "");
    // A domain that merely ends in the same letters does not match.
    EXPECT_EQ(BrowserCookieStore::Instance().Read("https://notpinduoduo.com", false), "");

    // A later write merges: a is replaced, while b and c are kept.
    CookieJar::StoreWrite("pinduoduo.com", "a=2");
    EXPECT_EQ(CookieJar::StoreRead("pinduoduo.com"), "a=2; b=x=y; c=3");
    // Only the names given as deleted or empty are removed; b=kept does not overwrite b.
    CookieJar::StoreForgetDeleted("pinduoduo.com", "a=deleted; c=; b=kept");
    EXPECT_EQ(CookieJar::StoreRead("pinduoduo.com"), "b=x=y");
}

TEST_F(CookieStoreTest, LongCookieTextIsNotCut)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "cookie" + std::to_string(i) + "=" + std::string(40, 'v') + "; ";
    CookieJar::StoreWrite("pinduoduo.com", text);
    // Sixty values of 40 characters make about 3 KB; the stored text must equal Merge's result,
    // apart from Merge's trailing semicolon.
    EXPECT_EQ(CookieJar::StoreRead("pinduoduo.com") + ";", CookieJar::Merge("", text));
}

TEST_F(CookieStoreTest, BrowserCookiesIncludeHttpOnlyAndClearExpiresAll)
{
    auto& store = BrowserCookieStore::Instance();
    // Attributes follow the first ; in the value, as in a Set-Cookie header.
    store.Set("https://mms.pinduoduo.com", "PASS_ID", "secret; domain=.pinduoduo.com; path=/; HttpOnly");
    store.Set("https://mms.pinduoduo.com", "api_uid", "u1");
    store.Set("https://mms.pinduoduo.com", "evil", "x; domain=example.com"); // not ours: stays a host cookie

    EXPECT_EQ(CookieJar::StoreRead("pinduoduo.com"), "");  // host cookie of mms and HttpOnly: not for the domain
    // PASS_ID is left out of this read.
    EXPECT_EQ(store.Read("mms.pinduoduo.com", false), "api_uid=u1; evil=x");
    // ReadBrowserCookies includes the HttpOnly cookie and writes each item without spaces,
    // followed by ;.
    EXPECT_EQ(CookieJar::ReadBrowserCookies("mms.pinduoduo.com/auth"), "api_uid=u1;evil=x;PASS_ID=secret;");
    // Given a name, it matches ignoring case, returns that cookie alone with the name as asked,
    // and adds no trailing ;.
    EXPECT_EQ(CookieJar::ReadBrowserCookies("mms.pinduoduo.com/auth", "pass_id"), "pass_id=secret");
    EXPECT_EQ(store.Read("www.example.com", true), "");

    // Clearing from one URL empties the whole store, the domain cookie included.
    CookieJar::ClearBrowserCookies("mms.pinduoduo.com/userinfo");
    EXPECT_EQ(CookieJar::ReadBrowserCookies("mms.pinduoduo.com/auth"), "");
    EXPECT_TRUE(store.All().empty());
}

TEST_F(CookieStoreTest, ListenersSeeEveryChangeOnce)
{
    auto& store = BrowserCookieStore::Instance();
    std::vector<std::string> seen;
    // Each change is logged as + or -, then the cookie's key (its host), name and value.
    const int id = store.AddListener([&](const CookieChange& change) {
        seen.push_back((change.removed ? "-" : "+") + change.cookie.key + ":" + change.cookie.name + "="
                       + change.cookie.value);
    });
    store.Set("http://a.example.com", "x", "1");
    store.Set("http://a.example.com", "x", "1"); // unchanged: no notice
    // max-age=0 removes x, and the notice carries the removed cookie's old value 1.
    store.Set("http://a.example.com", "x", "2; max-age=0");
    store.Set("http://a.example.com", "y", "3; expires=Fri, 1-Jan-1999 1:1:1 GMT"); // already expired: nothing
    // After RemoveListener, setting z reaches no listener.
    store.RemoveListener(id);
    store.Set("http://a.example.com", "z", "4");
    const std::vector<std::string> expected = {"+a.example.com:x=1", "-a.example.com:x=1"};
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace shangque

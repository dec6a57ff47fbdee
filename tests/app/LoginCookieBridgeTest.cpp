// The bridge between the login window's web view and the process's cookie store: cookies a page sets
// reach the store, and cookies put into or expired in the store reach the page.
#include "AppSimTestFixture.h"
#include "web/BrowserCookieStore.h"
#include "web/CookieJar.h"
#include "web/WebCookieBridge.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <memory>

namespace shangque {
namespace {

class LoginCookieBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::StartOwnSim(m_sim));
        BrowserCookieStore::Instance().Clear();
        m_profile = std::make_unique<QWebEngineProfile>();
        m_bridge = std::make_unique<WebCookieBridge>(m_profile->cookieStore(), BrowserCookieStore::Instance());
        m_page = std::make_unique<QWebEnginePage>(m_profile.get());
    }
    void TearDown() override
    {
        m_page.reset();
        m_bridge.reset();
        m_profile.reset();
        BrowserCookieStore::Instance().Clear();
    }

    // Loads a simulator path into the page; the page's text, or nothing when the engine did not load it.
    std::optional<QString> Load(const std::string& path)
    {
        bool finished = false;
        bool ok = false;
        auto connection = QObject::connect(m_page.get(), &QWebEnginePage::loadFinished, [&](bool result) {
            finished = true;
            ok = result;
        });
        m_page->load(QUrl(QString::fromStdString(m_sim.BaseUrl() + path)));
        test::WaitUntil([&] { return finished; });
        QObject::disconnect(connection);
        if (!ok)
            return std::nullopt;
        QString text;
        bool got = false;
        m_page->toPlainText([&](const QString& t) {
            text = t;
            got = true;
        });
        test::WaitUntil([&] { return got; });
        return text;
    }

    std::string StoreText() const { return BrowserCookieStore::Instance().Read(m_sim.BaseUrl(), true); }
    // host:port of the simulator, as the browser-cookie routines take a URL.
    std::string Site() const { return m_sim.BaseUrl().substr(std::string("http://").size()); }

    PlatformSim m_sim;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<WebCookieBridge> m_bridge;
    std::unique_ptr<QWebEnginePage> m_page;
};

#define LOAD_OR_SKIP(var, path)                                                                                     \
    const std::optional<QString> var = Load(path);                                                                  \
    if (!var)                                                                                                       \
        GTEST_SKIP() << "the web engine could not load a page here (no GPU/sandbox support), so the bridge "         \
                        "cannot be seen working";

TEST_F(LoginCookieBridgeTest, CookiesThePageSetsReachTheStore)
{
    LOAD_OR_SKIP(first, "/__cookies?set=web_a%3D1&set=web_h%3D2%3B%20HttpOnly");
    ASSERT_TRUE(test::WaitUntil([&] { return StoreText().find("web_h=2") != std::string::npos; })) << StoreText();
    EXPECT_NE(StoreText().find("web_a=1"), std::string::npos);
    // The HttpOnly flag travels too: the normal read leaves that cookie out.
    EXPECT_EQ(BrowserCookieStore::Instance().Read(m_sim.BaseUrl(), false).find("web_h"), std::string::npos);
}

TEST_F(LoginCookieBridgeTest, StoreWritesAndClearsReachThePage)
{
    CookieJar::StoreWrite(m_sim.BaseUrl(), "from_store=7");
    ASSERT_NE(StoreText().find("from_store=7"), std::string::npos);
    LOAD_OR_SKIP(sent, "/__cookies");
    EXPECT_TRUE(sent->contains(QStringLiteral("from_store=7"))) << sent->toStdString();

    // Expiring the site's cookies in the store (as opening the login window does) empties the page's jar.
    CookieJar::ClearBrowserCookies(Site() + "/userinfo");
    EXPECT_EQ(StoreText().find("from_store"), std::string::npos) << StoreText();
    bool gone = test::WaitUntil([&] {
        const std::optional<QString> now = Load("/__cookies");
        return now && !now->contains(QStringLiteral("from_store"));
    });
    EXPECT_TRUE(gone);
}

} // namespace
} // namespace shangque

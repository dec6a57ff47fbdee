// The merchant login against the simulator: both login ways, their failures, and the heartbeat.
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "TempDir.h"
#include "web/HttpClient.h"
#include "web/BrowserCookieStore.h"
#include "web/Hosts.h"
#include "web/PlatformSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace shangque {
namespace {

using test::Fault;

// Every event of the session, as "kind:value", in order.
class RecordingListener : public SessionListener {
public:
    void OnLabels(const std::string& text) override { Add("labels:" + text); }
    void OnShopName(const std::string& name) override { Add("shop:" + name); }
    void OnMessage(const std::string& text) override { Add("message:" + text); }
    void OnHeartbeatPeriod(int ms) override { Add("period:" + std::to_string(ms)); }
    void OnCloseLoginWindow() override { Add("close"); }
    // Only the first two characters of the picture are recorded, enough to compare its header.
    void OnCaptcha(const std::string& picture) override { Add("captcha:" + picture.substr(0, 2)); }
    void OnLoginExpired() override { Add("expired"); }

    // The mutex guards m_events, so Take and Add can run on different threads. std::exchange
    // returns the events and empties the list in one locked step.
    std::vector<std::string> Take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }

private:
    void Add(std::string event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// /userinfo answers this body instead of its own.
SimFault Answer(const char* body)
{
    // The fault kind is LoginExpired but the body is replaced. The heartbeat cases built with this
    // helper expect Alive, so the session judges the body it receives.
    SimFault fault = Fault(SimFaultKind::LoginExpired);
    fault.body = body;
    return fault;
}

class PlatformSessionTest : public ::testing::Test {
protected:
    // The cookie store is a single instance shared by every test, so it is cleared here and in
    // TearDown. The merchant host is pointed at this test's own simulator.
    void SetUp() override
    {
        ASSERT_TRUE(test::StartOwnSim(m_sim));
        Hosts::Reset();
        ASSERT_TRUE(Hosts::Override("merchant", m_sim.BaseUrl()));
        BrowserCookieStore::Instance().Clear();
        m_session.AddListener(&m_events);
    }
    // Undoes SetUp, listener first, so later tests start from an empty store and default hosts.
    void TearDown() override
    {
        m_session.RemoveListener(&m_events);
        BrowserCookieStore::Instance().Clear();
        Hosts::Reset();
    }

    SimMerchant& Merchant() { return SimMerchant::Of(m_sim); }

    // A password login with the simulator's credentials; the events it gave are dropped.
    void LoginWithPassword()
    {
        // The captcha must be loaded first, because PasswordLogin sends the captcha token in its
        // body.
        ASSERT_TRUE(m_session.LoadCaptcha().ok);
        const SimMerchantSettings s = Merchant().Settings();
        ASSERT_TRUE(m_session.PasswordLogin(s.account, s.password, s.captcha).ok);
        m_events.Take();
    }

    PlatformSim m_sim;
    PlatformSession m_session;
    RecordingListener m_events;
};

TEST_F(PlatformSessionTest, CaptchaGivesPictureAndToken)
{
    const CaptchaResult captcha = m_session.LoadCaptcha();
    ASSERT_TRUE(captcha.ok) << captcha.message;
    EXPECT_EQ(captcha.picture.substr(0, 2), "BM"); // the escaped "\/" of the answer were removed before decoding
    // rfind with position 0 is a prefix test.
    EXPECT_EQ(m_session.CaptchaToken().rfind("sim-captcha-", 0), 0u);
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"captcha:BM"});
}

TEST_F(PlatformSessionTest, PasswordLoginSucceeds)
{
    ASSERT_TRUE(m_session.LoadCaptcha().ok);
    m_events.Take();
    const std::string token = m_session.CaptchaToken();
    // These are the simulator's working credentials. The same values come from
    // Merchant().Settings() in LoginWithPassword.
    const SessionResult result = m_session.PasswordLogin("demo", "demo-pass", "2468");
    ASSERT_TRUE(result.ok) << result.message;

    const auto auth = m_sim.RequestsTo("/auth");
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(auth[0].method, "POST");
    EXPECT_EQ(auth[0].Header("Content-Type"), "application/json");
    // Field order and the empty verificationCode are compared byte for byte, with the token taken
    // from LoadCaptcha.
    EXPECT_EQ(auth[0].body, R"({"username":"demo","password":"demo-pass","authCode":"2468","verificationCode":"",)"
                            R"("token":")" + token + R"("})");
    const auto info = m_sim.RequestsTo("/userinfo");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].Header("Accept"), "application/json, text/javascript, */*; q=0.01");

    // Exact order matters: labels, shop, message, the heartbeat period (440000 ms for a password
    // login), then the close-window event.
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"labels:登录成功", "shop:商鹊演示店", "message:登录成功",
                                                         "period:440000", "close"}));
    EXPECT_TRUE(m_session.LoggedIn());
    EXPECT_EQ(m_session.MallId(), "445566");
    EXPECT_EQ(m_session.MallName(), "商鹊演示店");
    EXPECT_EQ(m_session.HeartbeatPeriod(), PlatformSession::kPasswordHeartbeatMs);
    EXPECT_NE(m_session.CookieText().find("PASS_ID=sim-session-"), std::string::npos);
}

TEST_F(PlatformSessionTest, PasswordLoginFailureShowsServerMessageAndKeepsTheCookies)
{
    struct Case {
        const char* account;
        const char* password;
        const char* captcha;
        const char* message;
    };
    const Case cases[] = {
        {"demo", "demo-pass", "1111", "验证码错误"},
        {"demo", "wrong", "2468", "账号或密码错误"},
        {"someone", "demo-pass", "2468", "账号或密码错误"},
    };
    ASSERT_TRUE(m_session.LoadCaptcha().ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cookies are set again before each case, so each failure is checked against a known
        // cookie text.
        m_session.StoreCookieText("PASS_ID=earlier; other=1");
        m_events.Take();
        const SessionResult result = m_session.PasswordLogin(c.account, c.password, c.captcha);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        // Only the message: no labels, no timer, the window stays open.
        EXPECT_EQ(m_events.Take(), std::vector<std::string>{std::string("message:") + c.message});
        EXPECT_EQ(m_session.CookieText(), "PASS_ID=earlier; other=1");
        EXPECT_FALSE(m_session.LoggedIn());
    }
}

// A refused re-login (a mistyped captcha) over a working login: the labels still say "登录成功", so the
// cookies that make it work must stay too.
TEST_F(PlatformSessionTest, RefusedReLoginKeepsTheWorkingSession)
{
    LoginWithPassword();
    const std::string cookies = m_session.CookieText();
    ASSERT_NE(cookies.find("PASS_ID=sim-session-"), std::string::npos);
    ASSERT_TRUE(m_session.LoadCaptcha().ok);
    m_events.Take();
    const SessionResult result = m_session.PasswordLogin("demo", "demo-pass", "0000");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"message:验证码错误"});
    EXPECT_EQ(m_session.CookieText(), cookies);
    EXPECT_TRUE(m_session.LoggedIn());
}

TEST_F(PlatformSessionTest, PasswordLoginWithoutAnswerKeepsTheSession)
{
    LoginWithPassword();
    const std::string cookies = m_session.CookieText();
    // A reset connection gives no answer at all. The login fails with a non-empty message, and the
    // shop and cookies stay as they were.
    m_sim.SetFault("/auth", Fault(SimFaultKind::Reset));
    const SessionResult result = m_session.PasswordLogin("demo", "demo-pass", "2468");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"message:" + result.message});
    EXPECT_EQ(m_session.CookieText(), cookies);
    EXPECT_TRUE(m_session.LoggedIn());
    EXPECT_EQ(m_session.MallName(), "商鹊演示店");
}

TEST_F(PlatformSessionTest, BrowserLoginTakesTheStoresCookies)
{
    const std::string pass = Merchant().IssueSession();
    // "; httponly" follows the value as it would in a browser. The check below still finds
    // "PASS_ID=" + pass in the session's cookies.
    BrowserCookieStore::Instance().Set(m_sim.BaseUrl(), SimMerchant::kSessionCookie, pass + "; httponly");
    BrowserCookieStore::Instance().Set(m_sim.BaseUrl(), "api_uid", "browser");

    const SessionResult result = m_session.TakeBrowserLogin();
    ASSERT_TRUE(result.ok) << result.message;
    // No message box on this way.
    EXPECT_EQ(m_events.Take(),
              (std::vector<std::string>{"labels:登录成功", "shop:商鹊演示店", "period:24000", "close"}));
    EXPECT_EQ(m_session.MallId(), "445566");
    EXPECT_EQ(m_session.HeartbeatPeriod(), PlatformSession::kBrowserHeartbeatMs);
    const std::string cookies = m_session.CookieText();
    EXPECT_NE(cookies.find("PASS_ID=" + pass), std::string::npos) << cookies;
    EXPECT_NE(cookies.find("api_uid=browser"), std::string::npos) << cookies;
}

TEST_F(PlatformSessionTest, BrowserLoginReplacesAFailedPasswordLogin)
{
    ASSERT_TRUE(m_session.LoadCaptcha().ok);
    EXPECT_FALSE(m_session.PasswordLogin("demo", "demo-pass", "0000").ok);
    // The store is cleared so only the new session cookie is taken.
    BrowserCookieStore::Instance().Clear();
    const std::string pass = Merchant().IssueSession();
    BrowserCookieStore::Instance().Set(m_sim.BaseUrl(), SimMerchant::kSessionCookie, pass);
    ASSERT_TRUE(m_session.TakeBrowserLogin().ok);
    EXPECT_NE(m_session.CookieText().find("PASS_ID=" + pass), std::string::npos);
}

// Only a session the backend rejects ("expired login") expires the store's merchant cookies and
// gives "会话已过期". A reset, an empty answer, or an answer without a shop fail but leave the store
// alone.
TEST_F(PlatformSessionTest, BrowserLoginFailureLeavesTheSessionAsItWas)
{
    struct Case {
        const char* name;
        SimFault fault;        // on /userinfo
        bool storeCleared;     // the merchant cookies of the store were expired
    };
    const Case cases[] = {
        {"expired login", Fault(SimFaultKind::None), true},
        {"no answer", Fault(SimFaultKind::Reset), false},
        {"empty answer", Answer(" "), false},
        {"answer without shop", Answer(R"({"success":true,"result":{}})"), false},
    };
    LoginWithPassword();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cookies = m_session.CookieText();
        // A bogus session cookie is put in the store for each case, so a success would replace the
        // working login.
        BrowserCookieStore::Instance().Set(m_sim.BaseUrl(), SimMerchant::kSessionCookie, "not-a-session");
        if (c.fault.kind != SimFaultKind::None)
            m_sim.SetFault("/userinfo", c.fault);

        const SessionResult result = m_session.TakeBrowserLogin();
        // Faults are cleared right after the login attempt, so the checks and the next case run
        // against a normal simulator.
        m_sim.ClearFaults();
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.empty());
        if (c.storeCleared) {
            EXPECT_EQ(result.message, "会话已过期");
        }
        EXPECT_EQ(m_events.Take(), std::vector<std::string>{"message:" + result.message});
        EXPECT_EQ(m_session.CookieText(), cookies);
        EXPECT_TRUE(m_session.LoggedIn());
        EXPECT_EQ(m_session.MallId(), "445566");
        // The heartbeat period is still the password login's, which proves the failed browser
        // login changed nothing.
        EXPECT_EQ(m_session.HeartbeatPeriod(), PlatformSession::kPasswordHeartbeatMs);
        const std::string store = BrowserCookieStore::Instance().Read(m_sim.BaseUrl(), true);
        EXPECT_EQ(store.find("not-a-session") == std::string::npos, c.storeCleared) << store;
        BrowserCookieStore::Instance().Clear();
    }
}

// Only error code 40001 logs out. 400011, a failure without a code, and a reset connection all
// count as Alive.
TEST_F(PlatformSessionTest, HeartbeatLogsOutOnlyOnErrorCode40001)
{
    struct Case {
        const char* name;
        SimFault fault; // on /userinfo
        HeartbeatOutcome outcome;
    };
    const Case cases[] = {
        {"valid answer", Fault(SimFaultKind::None), HeartbeatOutcome::Alive},
        {"code 400011", Answer(R"({"success":false,"error_code":400011,"x":1})"),
         HeartbeatOutcome::Alive},
        {"no code", Answer(R"({"success":false,"error_msg":"busy"})"),
         HeartbeatOutcome::Alive},
        {"empty answer", Fault(SimFaultKind::Reset), HeartbeatOutcome::Alive},
        {"code 40001", Fault(SimFaultKind::LoginExpired), HeartbeatOutcome::LoggedOut},
    };
    LoginWithPassword();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault.kind != SimFaultKind::None)
            m_sim.SetFault("/userinfo", c.fault);
        EXPECT_EQ(m_session.Heartbeat(), c.outcome);
        m_sim.ClearFaults();
        // Alive cases must give no events, so the events checked after the loop come only from the
        // 40001 case.
        if (c.outcome == HeartbeatOutcome::Alive) {
            EXPECT_TRUE(m_events.Take().empty());
            EXPECT_TRUE(m_session.LoggedIn());
        }
    }
    // Logout order: labels "未登录", period 0, an empty shop, then the message.
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"labels:未登录", "period:0", "shop:",
                                                         "message:拼多多登录已掉线！"}));
    EXPECT_FALSE(m_session.LoggedIn());
    EXPECT_EQ(m_session.HeartbeatPeriod(), 0);
    // A tick that still arrives finds nothing to check.
    EXPECT_EQ(m_session.Heartbeat(), HeartbeatOutcome::Skipped);
}

TEST_F(PlatformSessionTest, HeartbeatSeesTheSimulatorsExpirySwitch)
{
    LoginWithPassword();
    // The simulator's own switch makes /userinfo answer with 40001, with no injected fault.
    Merchant().SetUserInfoErrorCode(40001);
    EXPECT_EQ(m_session.Heartbeat(), HeartbeatOutcome::LoggedOut);
    // A new login from the logged-out state restarts everything.
    Merchant().SetUserInfoErrorCode(0);
    // Switching the code back to 0 first lets the new login read the shop.
    LoginWithPassword();
    EXPECT_TRUE(m_session.LoggedIn());
    EXPECT_EQ(m_session.Heartbeat(), HeartbeatOutcome::Alive);
}

TEST_F(PlatformSessionTest, ReadShopOfASavedCookieText)
{
    // ReadShop works from stored cookie text alone, without a login step.
    m_session.StoreCookieText(std::string("PASS_ID=") + Merchant().IssueSession());
    ASSERT_TRUE(m_session.ReadShop().ok);
    EXPECT_EQ(m_session.MallId(), "445566");
    EXPECT_EQ(m_session.MallName(), "商鹊演示店");

    PlatformSession stale;
    stale.StoreCookieText("PASS_ID=gone");
    const SessionResult result = stale.ReadShop();
    EXPECT_FALSE(result.ok);
    // A session the backend does not know fails with "会话已过期" and stays logged out.
    EXPECT_EQ(result.message, "会话已过期");
    EXPECT_FALSE(stale.LoggedIn());
}

TEST_F(PlatformSessionTest, NoMerchantHostMeansNoRequest)
{
    // An empty merchant host makes every login path fail before any request, so the simulator logs
    // nothing.
    ASSERT_TRUE(Hosts::Override("merchant", ""));
    EXPECT_FALSE(m_session.LoadCaptcha().ok);
    EXPECT_FALSE(m_session.PasswordLogin("demo", "demo-pass", "2468").ok);
    EXPECT_FALSE(m_session.TakeBrowserLogin().ok);
    EXPECT_TRUE(m_sim.Requests().empty());
}

} // namespace
} // namespace shangque

namespace shangque {
namespace {

// A restart: a new session over the same data folder finds the login of the last one, checked with the
// heartbeat's request; a login the backend no longer knows is refused and its file removed.
TEST_F(PlatformSessionTest, LoginIsKeptAcrossARestartAndRefusedWhenExpired)
{
    test::TempDir dir;
    const std::string kept = (dir / PlatformSession::kKeptLoginFile).string();
    // KeepLoginIn is set before the login so that the login is written to this file.
    m_session.KeepLoginIn(kept);
    LoginWithPassword();
    ASSERT_TRUE(std::filesystem::exists(kept));
    // Only owner read and write may remain among the permission bits.
    EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    {
        PlatformSession restarted;
        RecordingListener events;
        restarted.AddListener(&events);
        restarted.KeepLoginIn(kept);
        const SessionResult restored = restarted.RestoreKeptLogin();
        restarted.RemoveListener(&events);
        ASSERT_TRUE(restored.ok) << restored.message;
        EXPECT_TRUE(restarted.LoggedIn());
        EXPECT_EQ(restarted.MallId(), "445566");
        EXPECT_EQ(restarted.HeartbeatPeriod(), PlatformSession::kPasswordHeartbeatMs);
        // A restore sends labels, shop and period, but no message and no close-window event.
        EXPECT_EQ(events.Take(), (std::vector<std::string>{"labels:登录成功", "shop:商鹊演示店",
                                                           "period:" + std::to_string(PlatformSession::kPasswordHeartbeatMs)}));
    }

    // no answer at all: not logged in, but the file stays for the next start
    m_sim.SetFault("/userinfo", Fault(SimFaultKind::Reset));
    {
        PlatformSession restarted;
        restarted.KeepLoginIn(kept);
        // With no answer from /userinfo the restore fails but the file is kept, so a later start
        // can try again.
        EXPECT_FALSE(restarted.RestoreKeptLogin().ok);
        EXPECT_FALSE(restarted.LoggedIn());
    }
    m_sim.ClearFaults();
    EXPECT_TRUE(std::filesystem::exists(kept));

    // the backend no longer knows the login: "未登录", and the file is gone
    Merchant().SetUserInfoErrorCode(40001);
    {
        PlatformSession restarted;
        RecordingListener events;
        restarted.AddListener(&events);
        restarted.KeepLoginIn(kept);
        EXPECT_FALSE(restarted.RestoreKeptLogin().ok);
        restarted.RemoveListener(&events);
        EXPECT_FALSE(restarted.LoggedIn());
        // A 40001 answer during the restore sends the logout events (with no message) and removes
        // the file.
        EXPECT_EQ(events.Take(), (std::vector<std::string>{"labels:未登录", "period:0", "shop:"}));
    }
    Merchant().SetUserInfoErrorCode(0);
    EXPECT_FALSE(std::filesystem::exists(kept));
    PlatformSession fresh;
    fresh.KeepLoginIn(kept);
    // With no file, the restore fails without any events.
    EXPECT_FALSE(fresh.RestoreKeptLogin().ok); // nothing kept: nothing happens
}

// Any merchant request answered with an expired login ends the login at once, once.
TEST_F(PlatformSessionTest, AnExpiredAnswerToAnyMerchantRequestLogsOut)
{
    test::TempDir dir;
    const std::string kept = (dir / PlatformSession::kKeptLoginFile).string();
    m_session.KeepLoginIn(kept);
    LoginWithPassword();
    m_sim.SetFault("/userinfo", Fault(SimFaultKind::LoginExpired)); // as a tool's request would see it
    // Two expired answers in a row must give only one set of logout events, the "expired" event,
    // and removal of the kept file.
    for (int i = 0; i < 2; ++i) {
        HttpRequest request;
        request.url = m_sim.BaseUrl() + "/userinfo";
        m_session.FetchWithCookies(request);
    }
    m_sim.ClearFaults();
    EXPECT_FALSE(m_session.LoggedIn());
    EXPECT_EQ(m_session.HeartbeatPeriod(), 0);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"labels:未登录", "period:0", "shop:", "expired"}));
    EXPECT_FALSE(std::filesystem::exists(kept));

    // an answer from another host never speaks of the merchant login
    LoginWithPassword();
    // Once the merchant host points elsewhere, the simulator's URL is no longer the merchant host,
    // so its expired answer must not end the login.
    Hosts::Override("merchant", "https://merchant.invalid");
    HttpRequest request;
    request.url = m_sim.BaseUrl() + "/userinfo";
    m_sim.SetFault("/userinfo", Fault(SimFaultKind::LoginExpired));
    m_session.FetchWithCookies(request);
    m_sim.ClearFaults();
    EXPECT_TRUE(m_session.LoggedIn());
}

} // namespace
} // namespace shangque

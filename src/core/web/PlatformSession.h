#pragma once
// The one merchant-backend login of the process: the merchant cookie text that every merchant request
// sends and updates, the shop's id and name, whether the login is believed valid, and the token of the
// captcha picture last shown. Filled by a password login (account, password, picture captcha) or by
// taking over a login made in the embedded browser; checked by a periodic heartbeat.
//
// The session never touches widgets: what the window side shows (the five login-state labels, the shop
// name in the status bar, message boxes, the heartbeat period, closing the login window, the captcha
// picture) comes out as events on the listeners, called on the thread that ran the operation. The
// operations block on their requests, so the app runs them off the UI thread and queues the events back.
//
//   PlatformSession session;                        // one per process, empty: not logged in
//   session.AddListener(&labels);
//   session.LoadCaptcha();                          // picture -> OnCaptcha, token kept
//   session.PasswordLogin(account, password, code); // labels, shop name, message, period 440000 ms
//   session.Heartbeat();                            // each tick; error code 40001 logs out
//   HttpRequest req{.url = ...};
//   std::string body = session.FetchWithCookies(req);  // the cookie text goes out and comes back renewed
#include "jobs/BusyFlag.h"
#include "web/CookieText.h"

#include <atomic>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace shangque {

struct HttpRequest;

// What the window side does with the session's events. Every method has an empty default.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    // Write this text into the five login-state labels ("登录成功" or "未登录").
    virtual void OnLabels(const std::string& text) {}
    // Write the shop name into the status bar's shop field; "" clears it.
    virtual void OnShopName(const std::string& name) {}
    // Show the text in a message box.
    virtual void OnMessage(const std::string& text) {}
    // Set the heartbeat timer's period; 0 stops it.
    virtual void OnHeartbeatPeriod(int milliseconds) {}
    // A login succeeded: close the login window.
    virtual void OnCloseLoginWindow() {}
    // A new captcha picture (image file bytes) to show.
    virtual void OnCaptcha(const std::string& picture) {}
    // A merchant request was answered with an expired login: the labels already read "未登录"; say
    // "登录已过期，请重新登录" and offer the login window.
    virtual void OnLoginExpired() {}
};

struct SessionResult {
    bool ok = false;
    std::string message; // what the user was told ("" when nothing)
};

struct CaptchaResult {
    bool ok = false;
    std::string picture; // image file bytes
    std::string message; // why it failed
};

enum class HeartbeatOutcome {
    Alive,     // anything but error code 40001: nothing changes
    LoggedOut, // error code 40001: the session is logged out
    Skipped,   // not logged in, or another check or login is running
};

class PlatformSession {
public:
    static constexpr const char* kLoggedInText = "登录成功";
    static constexpr const char* kLoggedOutText = "未登录";
    static constexpr int kPasswordHeartbeatMs = 440000;
    static constexpr int kBrowserHeartbeatMs = 24000;
    static constexpr const char* kExpiredMessage = "登录已过期，请重新登录";
    // The file in the data folder that keeps the login's cookies between runs.
    static constexpr const char* kKeptLoginFile = "merchant.cookies";

    PlatformSession() = default;
    PlatformSession(const PlatformSession&) = delete;
    PlatformSession& operator=(const PlatformSession&) = delete;

    void AddListener(SessionListener* listener);
    void RemoveListener(SessionListener* listener);

    // The merchant cookie text: a whole copy; replacing it is atomic (readers see the old or the new text).
    std::string CookieText() const { return m_cookies.Get(); }
    void StoreCookieText(std::string text) { m_cookies.Set(std::move(text)); }
    // Replaces the text only when it still is `sent` (a request hands back its rewritten text without
    // undoing a login that happened meanwhile); true when it did.
    bool UpdateCookieText(const std::string& sent, std::string text) { return m_cookies.Replace(sent, std::move(text)); }

    // One request with the cookie text: `request` goes out with CookieText() through `fetch` (an HttpClient
    // routine; FetchText when not given) and, when it went through, its rewritten cookie text comes back
    // by UpdateCookieText. The answer as `fetch` returns it; status and error stay in `request`.
    using FetchRoutine = std::string (*)(HttpRequest& request);
    std::string FetchWithCookies(HttpRequest& request);
    std::string FetchWithCookies(HttpRequest& request, FetchRoutine fetch);

    std::string MallId() const;
    std::string MallName() const;
    bool LoggedIn() const;
    std::string CaptchaToken() const;
    int HeartbeatPeriod() const;

    // Fetches a new captcha picture and token; OnCaptcha with the picture. A failed fetch keeps the
    // previous token and tells why.
    CaptchaResult LoadCaptcha(std::stop_token stop = {});

    // Login with account, password and the captcha text typed for the last picture.
    SessionResult PasswordLogin(const std::string& account, const std::string& password, const std::string& captcha,
                                std::stop_token stop = {});

    // Takes over the login that the embedded browser holds in the cookie store.
    SessionResult TakeBrowserLogin(std::stop_token stop = {});

    // One check of the login, run by each tick of the heartbeat timer.
    HeartbeatOutcome Heartbeat(std::stop_token stop = {});

    // Reads the shop of the current cookie text from "/userinfo" (for tools that start from a saved
    // cookie text): mall_id and mall_name are set and the session counts as logged in when the answer
    // names a shop. No labels, message or timer change. False with the reason otherwise.
    SessionResult ReadShop(std::stop_token stop = {});

    // Keeps the login's cookie text in `path` (owner-only) from now on: written after each login and each
    // heartbeat that finds it alive, removed when the login ends or expires. "" keeps nothing.
    void KeepLoginIn(std::string path);
    // At start: the kept cookie text is checked with the heartbeat's request. When the backend names the
    // shop, the session is logged in as after a password login ("登录成功", the shop, the heartbeat), with
    // no message box; otherwise it stays "未登录" (a refused login's file is removed, one that got no answer
    // is kept for the next start). False when there was nothing to restore or it failed.
    SessionResult RestoreKeptLogin(std::stop_token stop = {});

    // Writes one text into the five labels; logged_in follows it ("未登录" = false, anything else = true).
    void SetLabels(const std::string& text);

    // Empties the session: not logged in, no cookie text, no shop; labels "未登录", timer stopped.
    void Logout();

private:
    struct ShopAnswer {
        bool answered = false; // a non-empty answer arrived
        std::string body;
    };
    // FetchWithCookies; with watchExpiry, an expired-login answer from the merchant backend ends the login.
    std::string FetchChecked(HttpRequest& request, FetchRoutine fetch, bool watchExpiry);
    // A request with the cookie text `used` was answered as expired: unless a newer login is in place,
    // logged out, told (OnLoginExpired), the kept file removed.
    void ExpireLogin(const std::string& used);
    void SaveKeptLogin();
    void ForgetKeptLogin();
    // GET "/userinfo" with the session's cookie text and the JSON Accept header, handing the rewritten
    // cookie text back unless a newer login replaced it meanwhile.
    ShopAnswer FetchUserInfo(std::stop_token stop, bool jsonAccept);
    // Whether a login may go ahead: not while another one runs (`busy` not acquired), not without the
    // merchant host. Otherwise `result` gets the message; the missing host's is also shown.
    bool CanStartLogin(const BusyGuard& busy, const std::string& base, SessionResult& result);
    void FinishLogin(const std::string& mallId, int periodMs, bool announce, std::stop_token stop);
    void SetLoggedIn(bool loggedIn);
    // The labels say "未登录", the heartbeat timer stops and the shop name is cleared.
    void AnnounceLoggedOut();
    // A member read under m_mutex.
    template <typename T> T Locked(const T& member) const
    {
        std::lock_guard lock(m_mutex);
        return member;
    }

    template <typename Event> void Emit(Event event) const;

    mutable std::mutex m_mutex;
    std::string m_mallId;
    std::string m_mallName;
    bool m_loggedIn = false;
    std::string m_captchaToken;
    int m_heartbeatPeriod = 0;
    unsigned m_generation = 0; // one more at every login and logout, so a late heartbeat answer is ignored
    std::string m_keptFile;
    std::string m_keptText; // the cookie text the kept file holds, so that an unchanged login is not written again

    shangque::CookieText m_cookies;
    BusyFlag m_loginBusy;     // one login at a time
    BusyFlag m_heartbeatBusy; // ticks never overlap

    mutable std::recursive_mutex m_listenerMutex;
    std::vector<SessionListener*> m_listeners;
};

} // namespace shangque

#include "web/PlatformSession.h"

#include "util/Encoding.h"
#include "util/Text.h"
#include "jobs/BusyFlag.h"
#include "web/CookieJar.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformRefusal.h"
#include "web/PlatformSessionFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace shangque {

namespace {

constexpr const char* kJsonAccept = "Accept:application/json, text/javascript, */*; q=0.01";
constexpr const char* kNoHostMessage = "未设置拼多多商家后台的地址，无法登录。";
constexpr const char* kNoAnswerMessage = "连接拼多多商家后台失败，请检查网络后重试。";
constexpr const char* kNoShopMessage = "未能读取店铺信息，请在网页上登录成功后再点“获取权限并关闭”。";
constexpr const char* kLoginFailedMessage = "登录失败";
constexpr const char* kBusyMessage = "正在登录，请稍候。";

std::string MerchantBase() { return Hosts::Get("merchant"); }

// A request to the merchant backend (either of its names), whose answers speak of the login.
bool IsMerchantUrl(const std::string& url)
{
    for (const char* key : {"merchant", "order_list"}) {
        const std::string base = Hosts::Get(key);
        if (!base.empty() && url.compare(0, base.size(), base) == 0
            && (url.size() == base.size() || url[base.size()] == '/' || url[base.size()] == '?'))
            return true;
    }
    return false;
}

// The base URL without its scheme, as the browser-cookie routines take it.
std::string WithoutScheme(const std::string& url)
{
    for (const char* scheme : {"https://", "http://"}) {
        const std::string prefix = scheme;
        if (url.compare(0, prefix.size(), prefix) == 0)
            return url.substr(prefix.size());
    }
    return url;
}

std::string Trim(std::string text)
{
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string ErrorMessageOf(const std::string& body)
{
    return UnescapeUnicode(TextBetween(body, "\"error_msg\":\"", "\""));
}

std::string ShopNameOf(const std::string& body)
{
    return TextBetween(UnescapeUnicode(body), "\"mall_name\":\"", "\"");
}

} // namespace

void PlatformSession::AddListener(SessionListener* listener)
{
    std::lock_guard lock(m_listenerMutex);
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void PlatformSession::RemoveListener(SessionListener* listener)
{
    std::lock_guard lock(m_listenerMutex);
    std::erase(m_listeners, listener);
}

template <typename Event> void PlatformSession::Emit(Event event) const
{
    // Held while the listeners run, so a listener that removes itself on another thread waits for the call.
    std::lock_guard lock(m_listenerMutex);
    for (SessionListener* listener : m_listeners)
        event(*listener);
}

std::string PlatformSession::MallId() const { return Locked(m_mallId); }
std::string PlatformSession::MallName() const { return Locked(m_mallName); }
bool PlatformSession::LoggedIn() const { return Locked(m_loggedIn); }
std::string PlatformSession::CaptchaToken() const { return Locked(m_captchaToken); }
int PlatformSession::HeartbeatPeriod() const { return Locked(m_heartbeatPeriod); }

void PlatformSession::SetLabels(const std::string& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_loggedIn = text != kLoggedOutText;
    }
    Emit([&](SessionListener& l) { l.OnLabels(text); });
}

void PlatformSession::SetLoggedIn(bool loggedIn) { SetLabels(loggedIn ? kLoggedInText : kLoggedOutText); }

void PlatformSession::Logout()
{
    {
        std::lock_guard lock(m_mutex);
        m_mallId.clear();
        m_mallName.clear();
        m_heartbeatPeriod = 0;
        ++m_generation;
    }
    m_cookies.Set({});
    ForgetKeptLogin();
    AnnounceLoggedOut();
}

void PlatformSession::AnnounceLoggedOut()
{
    SetLoggedIn(false);
    Emit([](SessionListener& l) { l.OnHeartbeatPeriod(0); });
    Emit([](SessionListener& l) { l.OnShopName({}); });
}

std::string PlatformSession::FetchWithCookies(HttpRequest& request)
{
    return FetchWithCookies(request, &HttpClient::FetchText);
}

std::string PlatformSession::FetchWithCookies(HttpRequest& request, FetchRoutine fetch)
{
    return FetchChecked(request, fetch, true);
}

std::string PlatformSession::FetchChecked(HttpRequest& request, FetchRoutine fetch, bool watchExpiry)
{
    const std::string sent = CookieText();
    request.cookies = sent;
    std::string answer = fetch(request);
    // The answer may renew cookies; a login made meanwhile keeps its own text.
    const bool renewed = !request.error.failed() && UpdateCookieText(sent, request.cookies);
    if (watchExpiry && !request.error.failed() && IsMerchantUrl(request.url)) {
        const auto refusal = ReadPlatformRefusal(answer);
        if (refusal && refusal->expired_login)
            ExpireLogin(renewed ? request.cookies : sent);
    }
    return answer;
}

void PlatformSession::ExpireLogin(const std::string& used)
{
    {
        std::lock_guard lock(m_mutex);
        // Told once; and a login made while the request was under way is not undone by its answer.
        if (!m_loggedIn || m_cookies.Get() != used)
            return;
        m_heartbeatPeriod = 0;
        m_mallName.clear();
        ++m_generation;
    }
    ForgetKeptLogin();
    AnnounceLoggedOut();
    Emit([](SessionListener& l) { l.OnLoginExpired(); });
}

void PlatformSession::KeepLoginIn(std::string path)
{
    std::lock_guard lock(m_mutex);
    m_keptFile = std::move(path);
    m_keptText.clear();
}

void PlatformSession::SaveKeptLogin()
{
    if (!LoggedIn())
        return; // a login that ended meanwhile is not kept again
    const std::string file = Locked(m_keptFile);
    const std::string cookies = CookieText();
    if (file.empty() || cookies.empty() || cookies == Locked(m_keptText))
        return; // nothing to keep, or the file holds these cookies already
    std::error_code ec; // the data folder may not exist yet on a first start
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::string error;
    if (PlatformSessionFile::Save(file, cookies, error)) { // a login that cannot be kept still works now
        std::lock_guard lock(m_mutex);
        m_keptText = cookies;
    }
}

void PlatformSession::ForgetKeptLogin()
{
    std::string file;
    {
        std::lock_guard lock(m_mutex);
        file = m_keptFile;
        m_keptText.clear();
    }
    if (!file.empty())
        std::remove(file.c_str());
}

SessionResult PlatformSession::RestoreKeptLogin(std::stop_token stop)
{
    SessionResult result;
    const std::string file = Locked(m_keptFile);
    std::string cookies, error;
    if (file.empty() || LoggedIn() || !PlatformSessionFile::Load(file, cookies, error))
        return result; // nothing kept (or a login is in place already)
    BusyGuard busy(m_loginBusy);
    if (!busy.Acquired())
        return result;
    m_cookies.Set(cookies);
    const SessionResult shop = ReadShop(stop);
    if (!shop.ok) {
        {
            std::lock_guard lock(m_mutex);
            m_loggedIn = false;
            ++m_generation;
        }
        m_cookies.Set({});
        // The backend refused the cookies: they are of no use any more. No answer: tried again next start.
        if (shop.message != kNoAnswerMessage && shop.message != kNoHostMessage)
            ForgetKeptLogin();
        AnnounceLoggedOut();
        result.message = shop.message;
        return result;
    }
    std::string name;
    {
        std::lock_guard lock(m_mutex);
        m_heartbeatPeriod = kPasswordHeartbeatMs;
        ++m_generation;
        name = m_mallName;
    }
    SaveKeptLogin(); // before anyone hears of the login, so that no later logout is undone by it
    SetLoggedIn(true);
    Emit([&](SessionListener& l) { l.OnShopName(name); });
    Emit([](SessionListener& l) { l.OnHeartbeatPeriod(kPasswordHeartbeatMs); });
    result.ok = true;
    result.message = kLoggedInText;
    return result;
}

CaptchaResult PlatformSession::LoadCaptcha(std::stop_token stop)
{
    CaptchaResult result;
    const std::string base = MerchantBase();
    if (base.empty()) {
        result.message = kNoHostMessage;
        return result;
    }
    HttpRequest request;
    request.url = base + "/captchaCode/getCaptchaCode?rd=";
    request.stop = stop;
    const std::string body = HttpClient::FetchText(request);
    const std::string token = TextBetween(body, "\"token\":\"", "\"");
    std::string pictureText = TextBetween(body, "base64,", "\"");
    std::erase(pictureText, '\\');
    const std::string picture = Base64Decode(pictureText);
    if (token.empty() || picture.empty()) {
        // Keep the previous token: the picture on screen still belongs to it.
        result.message = request.error.failed() ? kNoAnswerMessage : "验证码加载失败，请点击图片重试。";
        return result;
    }
    {
        std::lock_guard lock(m_mutex);
        m_captchaToken = token;
    }
    result.ok = true;
    result.picture = picture;
    Emit([&](SessionListener& l) { l.OnCaptcha(picture); });
    return result;
}

bool PlatformSession::CanStartLogin(const BusyGuard& busy, const std::string& base, SessionResult& result)
{
    if (!busy.Acquired()) {
        result.message = kBusyMessage;
        return false;
    }
    if (base.empty()) {
        result.message = kNoHostMessage;
        Emit([&](SessionListener& l) { l.OnMessage(result.message); });
        return false;
    }
    return true;
}

SessionResult PlatformSession::PasswordLogin(const std::string& account, const std::string& password,
                                             const std::string& captcha, std::stop_token stop)
{
    SessionResult result;
    BusyGuard busy(m_loginBusy);
    const std::string base = MerchantBase();
    if (!CanStartLogin(busy, base, result))
        return result;

    // Members in this order, every value a JSON string; the library escapes quotes and control characters.
    nlohmann::ordered_json body;
    body["username"] = account;
    body["password"] = password;
    body["authCode"] = captcha;
    body["verificationCode"] = "";
    body["token"] = CaptchaToken();

    HttpRequest request;
    request.url = base + "/auth";
    request.method = "post";
    request.body_text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    request.headers = "Content-Type: application/json";
    request.stop = stop;
    const std::string answer = HttpClient::FetchText(request);
    if (request.error.failed()) {
        // No answer at all: the login that may be in place stays as it is.
        result.message = request.error.kind == HttpErrorKind::Aborted ? "" : kNoAnswerMessage;
        if (!result.message.empty())
            Emit([&](SessionListener& l) { l.OnMessage(result.message); });
        return result;
    }
    const std::string mallId = Trim(TextBetween(answer, "mallId\":", ","));
    if (mallId.empty()) {
        // A refused login (wrong captcha or password) leaves the session that may be in place as it is:
        // its cookies still work and the labels still say so.
        const std::string serverMessage = ErrorMessageOf(answer);
        result.message = serverMessage.empty() ? kLoginFailedMessage : serverMessage;
        Emit([&](SessionListener& l) { l.OnMessage(result.message); });
        return result;
    }
    // The cookie text becomes what the successful answer set.
    m_cookies.Set(request.set_cookies);
    FinishLogin(mallId, kPasswordHeartbeatMs, true, stop);
    result.ok = true;
    result.message = kLoggedInText;
    return result;
}

SessionResult PlatformSession::TakeBrowserLogin(std::stop_token stop)
{
    SessionResult result;
    BusyGuard busy(m_loginBusy);
    const std::string base = MerchantBase();
    if (!CanStartLogin(busy, base, result))
        return result;
    const std::string site = WithoutScheme(base);

    // Tried first on the side: the session's cookie text changes only when the browser login holds.
    HttpRequest request;
    request.url = base + "/userinfo";
    request.cookies = CookieJar::ReadBrowserCookies(site + "/auth");
    request.stop = stop;
    const std::string answer = HttpClient::FetchText(request);

    if (answer.find("error_msg") != std::string::npos) {
        CookieJar::ClearBrowserCookies(site + "/userinfo");
        result.message = ErrorMessageOf(answer);
        if (result.message.empty())
            result.message = kLoginFailedMessage;
        Emit([&](SessionListener& l) { l.OnMessage(result.message); });
        return result;
    }
    const std::string mallId = Trim(TextBetween(answer, "\"mall_id\":", ","));
    if (request.error.failed() || Trim(answer).empty() || mallId.empty()) {
        if (request.error.kind == HttpErrorKind::Aborted)
            return result;
        result.message = request.error.failed() ? kNoAnswerMessage : kNoShopMessage;
        Emit([&](SessionListener& l) { l.OnMessage(result.message); });
        return result;
    }
    m_cookies.Set(request.cookies);
    FinishLogin(mallId, kBrowserHeartbeatMs, false, stop);
    result.ok = true;
    return result;
}

void PlatformSession::FinishLogin(const std::string& mallId, int periodMs, bool announce, std::stop_token stop)
{
    {
        std::lock_guard lock(m_mutex);
        m_mallId = mallId;
        m_mallName.clear();
        ++m_generation;
    }
    SetLoggedIn(true);

    const ShopAnswer info = FetchUserInfo(stop, true);
    const std::string name = ShopNameOf(info.body);
    {
        std::lock_guard lock(m_mutex);
        m_mallName = name;
        m_heartbeatPeriod = periodMs;
    }
    SaveKeptLogin();
    Emit([&](SessionListener& l) { l.OnShopName(name); });
    if (announce)
        Emit([](SessionListener& l) { l.OnMessage(kLoggedInText); });
    Emit([&](SessionListener& l) { l.OnHeartbeatPeriod(periodMs); });
    Emit([](SessionListener& l) { l.OnCloseLoginWindow(); });
}

PlatformSession::ShopAnswer PlatformSession::FetchUserInfo(std::stop_token stop, bool jsonAccept)
{
    ShopAnswer result;
    const std::string base = MerchantBase();
    if (base.empty())
        return result;
    HttpRequest request;
    request.url = base + "/userinfo";
    request.method = "get";
    if (jsonAccept)
        request.headers = kJsonAccept;
    request.stop = stop;
    result.body = FetchChecked(request, &HttpClient::FetchText, false); // its callers read the answer themselves
    result.answered = !request.error.failed() && !Trim(result.body).empty();
    return result;
}

HeartbeatOutcome PlatformSession::Heartbeat(std::stop_token stop)
{
    BusyGuard busy(m_heartbeatBusy);
    unsigned generation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!busy.Acquired() || !m_loggedIn)
            return HeartbeatOutcome::Skipped;
        generation = m_generation;
    }
    const ShopAnswer info = FetchUserInfo(stop, true);
    const std::string code = TextBetween(UnescapeUnicode(info.body), "\"error_code\":", ",");
    if (code != "40001") {
        if (info.answered && LoggedIn())
            SaveKeptLogin(); // the answer may have renewed the cookies
        return HeartbeatOutcome::Alive;
    }
    {
        std::lock_guard lock(m_mutex);
        // A login made while the check was under way is not undone by the old session's answer.
        if (generation != m_generation)
            return HeartbeatOutcome::Skipped;
        m_heartbeatPeriod = 0;
        m_mallName.clear();
        ++m_generation;
    }
    ForgetKeptLogin(); // first: the window hears of the logout in one go
    AnnounceLoggedOut();
    Emit([](SessionListener& l) { l.OnMessage("拼多多登录已掉线！"); });
    return HeartbeatOutcome::LoggedOut;
}

SessionResult PlatformSession::ReadShop(std::stop_token stop)
{
    SessionResult result;
    if (MerchantBase().empty()) {
        result.message = kNoHostMessage;
        return result;
    }
    const ShopAnswer info = FetchUserInfo(stop, true);
    if (!info.answered) {
        result.message = kNoAnswerMessage;
        return result;
    }
    const std::string text = UnescapeUnicode(info.body);
    const std::string mallId = Trim(TextBetween(text, "\"mall_id\":", ","));
    if (info.body.find("error_msg") != std::string::npos || mallId.empty()) {
        const std::string serverMessage = ErrorMessageOf(info.body);
        result.message = serverMessage.empty() ? kLoginFailedMessage : serverMessage;
        return result;
    }
    {
        std::lock_guard lock(m_mutex);
        m_mallId = mallId;
        m_mallName = TextBetween(text, "\"mall_name\":\"", "\"");
        m_loggedIn = true;
    }
    result.ok = true;
    return result;
}

} // namespace shangque

/*
 * Simulates the merchant login. The captcha route hands out a token and a BMP of the configured
 * captcha text. /auth checks the token, the captcha and the credentials, then issues a session
 * cookie, and /userinfo answers shop data for a known session. Each simulator gets its own
 * SimMerchant, created in RegisterMerchantRoutes, stored in the registry for tests and captured by
 * the handlers. Settings, tokens, sessions, the injected error code and one counter all sit behind
 * one mutex, and handlers read the settings as a copy.
 */
#include "SimMerchant.h"
#include "SimCookies.h"

#include "PlatformSim.h"
#include "SimRegistry.h"
#include "SimRoutes.h"
#include "util/Encoding.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <memory>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

SimRegistry<SimMerchant> g_registry;

// 3x5 pixel digits, one row per entry, the three low bits left to right.
constexpr std::array<std::array<unsigned char, 5>, 10> kDigits = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
}};

// Appends the low `bytes` bytes of `value`, least significant first, as the BMP header needs:
// PutLE(out, 54, 4) appends 0x36, 0, 0, 0.
void PutLE(std::string& out, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Platform answers carry non-ASCII text as \u escapes.
std::string Dump(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

void AnswerJson(httplib::Response& response, const Json& value)
{
    response.set_content(Dump(value), "application/json;charset=UTF-8");
}

// Uses std::tolower on unsigned char under the default C locale, so only ASCII letters change and
// the captcha compare ignores case: "AbC" matches "abc".
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void AnswerCaptcha(SimMerchant& merchant, httplib::Response& response)
{
    // Tokens are only ever added, never removed, so an earlier token still passes /auth after
    // later pictures are fetched.
    const std::string token = merchant.NewCaptchaToken();
    std::string picture = Base64Encode(SimMerchant::CaptchaPicture(merchant.Settings().captcha));
    // The platform escapes every "/" of the data URL as "\/".
    std::string escaped;
    // Each '/' becomes "\/", which JSON decoders read back as '/': "ab/c" is sent as "ab\/c" and
    // the client sees the plain data URL.
    for (char c : picture) {
        if (c == '/')
            escaped += '\\';
        escaped += c;
    }
    // The answer is assembled by hand because the JSON library would escape the added backslashes
    // again, giving "\\/".
    response.set_content(R"({"success":true,"errorCode":1000000,"result":{"token":")" + token +
                             R"(","picture":"data:image/bmp;base64,)" + escaped + R"("}})",
                         "application/json;charset=UTF-8");
}

void AnswerAuth(SimMerchant& merchant, const httplib::Request& request, httplib::Response& response)
{
    // This is set before any check, so failing answers also carry the visitor cookie.
    response.set_header("Set-Cookie", "api_uid=sim-visitor; path=/");
    // Parsing without exceptions yields a discarded value on malformed input, which fails
    // is_object below and answers code 1000.
    Json body = Json::parse(request.body, nullptr, false);
    // A missing or non-string member reads as "", so it can only match an empty setting.
    auto field = [&](const char* name) {
        return body.is_object() && body.contains(name) && body[name].is_string() ? body[name].get<std::string>()
                                                                                 : std::string();
    };
    const SimMerchantSettings settings = merchant.Settings();
    auto fail = [&](int code, const char* message) {
        AnswerJson(response, Json{{"success", false}, {"error_code", code}, {"error_msg", message}});
    };
    if (!body.is_object())
        return fail(1000, "请求参数错误");
    // The captcha is checked before the credentials, so a wrong captcha reports 54001 even with
    // the right password; an unknown token fails the same way.
    if (!merchant.KnowsToken(field("token")) || Lower(field("authCode")) != Lower(settings.captcha))
        return fail(54001, "验证码错误");
    if (field("username") != settings.account || field("password") != settings.password)
        return fail(54002, "账号或密码错误");
    const std::string session = merchant.IssueSession();
    response.set_header("Set-Cookie", std::string(SimMerchant::kSessionCookie) + "=" + session +
                                          "; path=/; HttpOnly");
    // mall_id is spliced in unquoted, so it must be digit text to stay a JSON number.
    response.set_content(R"({"success":true,"errorCode":1000000,"errorMsg":null,"result":{"mallId":)" +
                             settings.mall_id + R"(,"userId":10086,"username":")" + settings.account + R"("}})",
                         "application/json;charset=UTF-8");
}

void AnswerUserInfo(SimMerchant& merchant, const httplib::Request& request, httplib::Response& response)
{
    // The session check comes first, so an injected error code is seen only by a signed-in caller.
    if (!merchant.KnowsSession(SimCookieValue(request, SimMerchant::kSessionCookie))) {
        AnswerJson(response, Json{{"success", false}, {"error_code", 40001}, {"error_msg", "会话已过期"}});
        return;
    }
    if (const int code = merchant.UserInfoErrorCode(); code != 0) {
        AnswerJson(response, Json{{"success", false}, {"error_code", code}, {"error_msg", "系统繁忙"}});
        return;
    }
    const SimMerchantSettings settings = merchant.Settings();
    response.set_content(R"({"success":true,"error_code":1000000,"result":{"id":10086,"mall_id":)" +
                             settings.mall_id + R"(,"mall_name":")" + Dump(settings.mall_name).substr(1) +
                             R"(,"username":")" + settings.account + R"("}})",
                         "application/json;charset=UTF-8");
}

// The page fetches a captcha, keeps its token and posts the form to /auth; the browser then holds
// the PASS_ID cookie set by that answer.
constexpr const char* kLoginPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>拼多多商家后台（模拟）</title>
<style>body{font-family:sans-serif;margin:24px}input{margin:4px;width:180px}#msg{color:#c00;margin-top:8px}</style>
</head><body>
<h3>商家后台登录（本地模拟平台）</h3>
<div>账号：<input id="u"></div>
<div>密码：<input id="p" type="password"></div>
<div>验证码：<input id="c" style="width:80px"> <img id="img" title="点击换一张" style="vertical-align:middle"></div>
<div><button id="go">登录</button></div>
<div id="msg"></div>
<script>
var token = "";
function load() {
  fetch("/captchaCode/getCaptchaCode?rd=").then(r => r.json()).then(j => {
    token = j.result.token; document.getElementById("img").src = j.result.picture; });
}
document.getElementById("img").onclick = load;
document.getElementById("go").onclick = function() {
  var body = {username: u.value, password: p.value, authCode: c.value, verificationCode: "", token: token};
  fetch("/auth", {method: "POST", headers: {"Content-Type": "application/json"}, body: JSON.stringify(body)})
    .then(r => r.json()).then(j => {
      document.getElementById("msg").textContent = j.success ? "登录成功，请点击“获取权限并关闭”" : j.error_msg; });
};
load();
</script></body></html>
)";

} // namespace

SimMerchant& SimMerchant::Of(PlatformSim& sim)
{
    return g_registry.Of(sim);
}

// Returns a copy under the lock, so a handler works on one consistent snapshot while tests change
// settings.
SimMerchantSettings SimMerchant::Settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void SimMerchant::SetSettings(const SimMerchantSettings& settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

std::string SimMerchant::IssueSession()
{
    std::lock_guard lock(m_mutex);
    // Sessions and captcha tokens share m_counter, so their numbers never repeat across the two: a
    // session issued after the first token is "sim-session-2".
    std::string value = "sim-session-" + std::to_string(++m_counter);
    m_sessions.insert(value);
    return value;
}

void SimMerchant::EndSessions()
{
    std::lock_guard lock(m_mutex);
    // Only sessions are cleared; tokens and settings stay, so a client must post /auth again.
    m_sessions.clear();
}

void SimMerchant::SetUserInfoErrorCode(int code)
{
    std::lock_guard lock(m_mutex);
    m_userInfoErrorCode = code;
}

int SimMerchant::UserInfoErrorCode() const
{
    std::lock_guard lock(m_mutex);
    return m_userInfoErrorCode;
}

std::string SimMerchant::NewCaptchaToken()
{
    std::lock_guard lock(m_mutex);
    std::string token = "sim-captcha-" + std::to_string(++m_counter);
    m_tokens.insert(token);
    return token;
}

bool SimMerchant::KnowsToken(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    return m_tokens.count(token) != 0;
}

bool SimMerchant::KnowsSession(const std::string& value) const
{
    std::lock_guard lock(m_mutex);
    // An empty cookie value is rejected outright and never matches.
    return !value.empty() && m_sessions.count(value) != 0;
}

// Each digit is a 3x5 pattern scaled by kScale into a 20-pixel-wide cell whose fourth column stays
// blank, inside an 8-pixel margin. For "2468" the width is 16 + 4*20 = 96 and the height is 16 +
// 25 = 41.
std::string SimMerchant::CaptchaPicture(const std::string& text)
{
    constexpr int kScale = 5;
    constexpr int kMargin = 8;
    const int glyphs = static_cast<int>(text.size());
    const int width = kMargin * 2 + glyphs * 4 * kScale;
    const int height = kMargin * 2 + 5 * kScale;
    // BMP rows are padded to a multiple of 4 bytes. Because the width is 16 plus 20 per glyph,
    // width*3 already is one: 96*3 = 288.
    const int rowBytes = (width * 3 + 3) & ~3;

    std::string pixels(static_cast<std::size_t>(rowBytes) * height, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are stored bottom-up; the picture's top row is `top`.
            const int top = height - 1 - y;
            bool ink = false;
            const int gx = x - kMargin;
            const int gy = top - kMargin;
            if (gx >= 0 && gy >= 0 && gy < 5 * kScale && gx < glyphs * 4 * kScale) {
                const int index = gx / (4 * kScale);
                // Column runs 0 to 3 within the cell, and column 3 is the gap. For x = 35, gx = 27
                // gives glyph 1 and column 1, so bit 1 of that glyph row is tested.
                const int column = (gx % (4 * kScale)) / kScale;
                const char c = text[static_cast<std::size_t>(index)];
                // Non-digit characters draw nothing but still take up a cell.
                if (column < 3 && c >= '0' && c <= '9')
                    ink = (kDigits[c - '0'][gy / kScale] >> (2 - column)) & 1;
            }
            // A fixed diagonal dot pattern, identical for every picture of the same size.
            const bool noise = ((x * 7 + y * 13) % 23) == 0;
            const unsigned char shade = ink ? 40 : (noise ? 170 : 235);
            char* p = &pixels[static_cast<std::size_t>(y) * rowBytes + x * 3];
            // Pixels are stored blue, green, red; ink keeps blue at 160 against 40 for the other
            // two, so the digits come out dark blue.
            p[0] = static_cast<char>(ink ? 160 : shade); // blue
            p[1] = static_cast<char>(shade);
            p[2] = static_cast<char>(shade);
        }
    }
    // A 14-byte file header ("BM", size, reserved, pixel offset) and a 40-byte info header make up
    // the 54 bytes before the pixels; the positive height marks the rows as bottom-up.
    std::string bmp = "BM";
    // File size: for "2468" it is 54 + 288*41 = 11862.
    PutLE(bmp, 54 + static_cast<unsigned>(pixels.size()), 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 54, 4);
    PutLE(bmp, 40, 4);
    PutLE(bmp, static_cast<unsigned>(width), 4);
    PutLE(bmp, static_cast<unsigned>(height), 4);
    // One plane, 24 bits per pixel, no compression, then the pixel data size.
    PutLE(bmp, 1, 2);
    PutLE(bmp, 24, 2);
    PutLE(bmp, 0, 4);
    PutLE(bmp, static_cast<unsigned>(pixels.size()), 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 0, 4);
    return bmp + pixels;
}

void RegisterMerchantRoutes(PlatformSim& sim)
{
    // A simulator at the address of an earlier one starts with fresh state.
    const auto state = std::make_shared<SimMerchant>();
    // The handlers capture the shared state directly, so they keep using it whatever the registry
    // later holds.
    g_registry.Put(sim, state);
    sim.Get("/captchaCode/getCaptchaCode",
            [state](const httplib::Request&, httplib::Response& response) { AnswerCaptcha(*state, response); });
    sim.Post("/auth", [state](const httplib::Request& request, httplib::Response& response) {
        AnswerAuth(*state, request, response);
    });
    sim.Get("/userinfo", [state](const httplib::Request& request, httplib::Response& response) {
        AnswerUserInfo(*state, request, response);
    });
    sim.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kLoginPage, "text/html;charset=utf-8");
    });
}

} // namespace shangque

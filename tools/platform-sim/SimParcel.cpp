/*
 * Simulates an outside parcel-tracking service that answers in JSONP and can demand a captcha. A
 * tracking query first asks SimParcel whether the number needs the captcha. If it does, a client
 * fetches a token from the spam route and that token's picture from /index.php, then sends the
 * text and token back to the query route, which unlocks the service on success. Tokens, the unlock
 * flag, the always-demand switch and the accepted-check count share one mutex; tracking answers
 * depend only on the number and the company code.
 */
#include "SimParcel.h"

#include "PlatformSim.h"
#include "SimMerchant.h"
#include "SimRegistry.h"
#include "SimRoutes.h"
#include "SimText.h"

#include <map>

namespace shangque {

namespace {

SimRegistry<SimParcel> g_registry;

// An optional leading 24-character path segment, used as a regex prefix in the route patterns
// below.
constexpr const char* kSegment = R"((?:/[A-Za-z0-9_]{24})?)";
constexpr long long kFirstRecord = 1765400000;

void AnswerJsonp(const httplib::Request& request, httplib::Response& response, const std::string& json)
{
    const std::string callback = request.get_param_value("cb");
    response.set_content("/**/" + callback + "(" + SimUnicodeEscaped(json) + ")", "text/javascript;charset=gbk");
}

// Unknown codes get "快递" appended, so "ems" becomes "ems快递"; "_auto" names the same company as
// "yuantong".
std::string FullName(const std::string& code)
{
    static const std::map<std::string, std::string> names = { { "_auto", "圆通速递" }, { "yuantong", "圆通速递" },
        { "zhongtong", "中通快递" }, { "huitongkuaidi", "百世快递" }, { "shunfeng", "顺丰速运" }, { "yunda", "韵达快递" } };
    const auto found = names.find(code);
    return found != names.end() ? found->second : code + "快递";
}

std::string TrackingAnswer(const std::string& number, const std::string& code)
{
    // An empty number is treated like one ending in '0'.
    const char last = number.empty() ? '0' : number.back();
    if (last == '0')
        return R"({"msg":"","status":"-1","error_code":"0","data":{"info":{"status":"0","context":[]}}})";
    std::string latest = "快件已到达【杭州转运中心】";
    if (last == '2' || last == '6')
        latest = "已签收，签收人：本人，感谢使用";
    else if (last == '4')
        latest = "派送成功";
    // Records are listed newest first: the latest at kFirstRecord plus two days, then plus one
    // day, then the pick-up. Any last character other than 0, 1, 2, 4 or 6, letters included, gets
    // the transit text as latest.
    std::string records;
    if (last == '1') {
        records = R"({"time":")" + std::to_string(kFirstRecord) + R"(","desc":"商家已发货，揽收成功"})";
    } else {
        records = R"({"time":")" + std::to_string(kFirstRecord + 86400 * 2) + R"(","desc":")" + latest + R"("},)"
            + R"({"time":")" + std::to_string(kFirstRecord + 86400) + R"(","desc":"运输中"},)"
            + R"({"time":")" + std::to_string(kFirstRecord) + R"(","desc":"【义乌】已揽收"})";
    }
    return R"({"msg":"","status":"0","error_code":"0","data":{"info":{"status":"1","com":")" + code
        + R"(","state":"3","context":[)" + records + R"(]},"com":")" + code + R"(","company":{"fullname":")"
        + FullName(code) + R"(","shortname":"sim"}}})";
}

void AnswerQuery(PlatformSim& sim, const httplib::Request& request, httplib::Response& response)
{
    SimParcel& parcel = SimParcel::Of(sim);
    // Either parameter being present, even empty, makes this a captcha check rather than a
    // tracking query.
    if (request.has_param("vcode") || request.has_param("token")) {
        const std::string vcode = request.get_param_value("vcode");
        if (vcode.empty()) {
            AnswerJsonp(request, response, R"({"msg":"请输入验证码","status":"-3"})");
        } else if (!parcel.KnowsToken(request.get_param_value("token")) || vcode != SimParcel::kCaptchaText) {
            AnswerJsonp(request, response, R"({"msg":"校验失败，请重新输入","status":"-3"})");
        } else {
            // One accepted check unlocks every 9999 number until Reset, and each accepted check is
            // counted.
            parcel.Unlock();
            AnswerJsonp(request, response, R"({"msg":"","status":"0","data":{}})");
        }
        return;
    }
    const std::string number = request.get_param_value("nu");
    // A number answered with the demand gets no tracking data in that answer.
    if (parcel.DemandsCaptcha(number)) {
        AnswerJsonp(request, response, R"({"msg":"请输入验证码","status":"-3","data":{}})");
        return;
    }
    AnswerJsonp(request, response, TrackingAnswer(number, request.get_param_value("com")));
}

} // namespace

SimParcel& SimParcel::Of(PlatformSim& sim)
{
    return g_registry.Of(sim);
}

void SimParcel::Reset()
{
    std::lock_guard lock(m_mutex);
    m_tokens.clear();
    m_unlocked = false;
    m_always = false;
    // m_counter is kept, so tokens issued after Reset do not repeat earlier ones.
    m_accepted = 0;
}

void SimParcel::SetAlwaysDemand(bool always)
{
    std::lock_guard lock(m_mutex);
    m_always = always;
}

std::string SimParcel::NewToken()
{
    std::lock_guard lock(m_mutex);
    // "+", "/" and "=" as in a base64 token: sent unencoded they would not come back intact
    std::string token = "vc+" + std::to_string(++m_counter) + "/Sim=";
    m_tokens.insert(token);
    return token;
}

bool SimParcel::KnowsToken(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    return m_tokens.count(token) > 0;
}

bool SimParcel::DemandsCaptcha(const std::string& number) const
{
    std::lock_guard lock(m_mutex);
    // The always switch wins over an accepted check; otherwise only numbers starting with "9999"
    // are gated, and only while locked.
    return m_always || (number.rfind("9999", 0) == 0 && !m_unlocked);
}

void SimParcel::Unlock()
{
    std::lock_guard lock(m_mutex);
    m_unlocked = true;
    ++m_accepted;
}

int SimParcel::AcceptedChecks() const
{
    std::lock_guard lock(m_mutex);
    return m_accepted;
}

void RegisterParcelRoutes(PlatformSim& sim)
{
    SimParcel::Of(sim);
    sim.Get(std::string(kSegment) + "/pae/channel/data/asyncqury",
            [&sim](const httplib::Request& request, httplib::Response& response) { AnswerQuery(sim, request, response); });
    sim.Get(std::string(kSegment) + "/pae/component/api/spam",
            [&sim](const httplib::Request& request, httplib::Response& response) {
                AnswerJsonp(request, response,
                            R"({"status":0,"data":{"code":")" + SimParcel::Of(sim).NewToken() + R"(","time":1}})");
            });
    sim.Get("/index.php", [&sim](const httplib::Request& request, httplib::Response& response) {
        if (request.get_param_value("service") != "Captcha"
            || !SimParcel::Of(sim).KnowsToken(request.get_param_value("codestr"))) {
            // Unknown tokens and other services get a bare 404 with no body.
            response.status = 404;
            return;
        }
        // Every known token shows the same kCaptchaText, drawn by the merchant BMP code and sent
        // as raw bytes rather than base64.
        response.set_content(SimMerchant::CaptchaPicture(SimParcel::kCaptchaText), "image/bmp");
    });
}

} // namespace shangque

/*
 * Decides whether an answer body is the platform refusing a request. A JSON object is read member
 * by member for an error text, a code and a verification token; any other body is only scanned for
 * the verification and expired-login wording. UnreadableAnswerMessage builds on
 * ReadPlatformRefusal and falls back to the HTTP status to produce one line for the user.
 */
#include "web/PlatformRefusal.h"

#include <nlohmann/json.hpp>

#include <array>

namespace shangque {

namespace {

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// Wording of the platform's verification and rate-limit pages.
bool LooksLikeVerification(std::string_view text)
{
    static constexpr std::array<std::string_view, 7> kWords = {
        "验证码", "访问太频繁", "操作太频繁", "请求过于频繁", "安全验证", "verify_auth_token", "captcha"
    };
    for (std::string_view word : kWords) {
        if (Contains(text, word))
            return true;
    }
    return false;
}

bool LooksLikeExpiredLogin(std::string_view text)
{
    return Contains(text, "会话已过期") || Contains(text, "请重新登录") || Contains(text, "登录已过期")
        || Contains(text, "请先登录");
}

std::string StringMember(const nlohmann::json& object, const char* name)
{
    const auto found = object.find(name);
    if (found != object.end() && found->is_string())
        return found->get<std::string>();
    return {};
}

long long CodeMember(const nlohmann::json& object)
{
    // Names are tried in this order, and the first that reads as an integer wins; a non-numeric
    // string or a non-integer number falls through to the next name, and 0 means no code was
    // found.
    for (const char* name : { "error_code", "errorCode", "code" }) {
        const auto found = object.find(name);
        if (found == object.end())
            continue;
        if (found->is_number_integer())
            return found->get<long long>();
        if (found->is_string()) {
            try {
                return std::stoll(found->get<std::string>());
            } catch (...) {
            }
        }
    }
    return 0;
}

} // namespace

std::optional<PlatformRefusal> ReadPlatformRefusal(std::string_view body)
{
    PlatformRefusal refusal;
    // Parsing with exceptions off turns malformed input into a discarded value, which is not an
    // object, so that body goes to the wording checks below.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object()) {
        refusal.text = StringMember(json, "error_msg");
        if (refusal.text.empty())
            refusal.text = StringMember(json, "errorMsg");
        const auto success = json.find("success");
        // Only a boolean false counts; a missing or non-boolean "success" leaves failed false.
        const bool failed = success != json.end() && success->is_boolean() && !success->get<bool>();
        if (refusal.text.empty() && failed)
            refusal.text = StringMember(json, "message");
        const long long code = CodeMember(json);
        refusal.expired_login = code == 40001 || LooksLikeExpiredLogin(refusal.text);
        // The backend's error codes are reused for plain refusals ("订单不存在" comes with 54001 too), so only
        // a verification token or the wording marks a verification demand.
        refusal.verification = json.contains("verify_auth_token") || LooksLikeVerification(refusal.text);
        // A JSON object with no text, no marker and no false "success" is not a refusal, for
        // example {"success":true} or {"code":54001}.
        if (refusal.text.empty() && !refusal.verification && !refusal.expired_login && !failed)
            return std::nullopt;
        return refusal;
    }
    // Not JSON: an HTML or text page. Only its wording can tell.
    refusal.verification = LooksLikeVerification(body);
    // In a page that carries both wordings, only the verification demand is reported, whereas the
    // JSON branch can set both flags.
    refusal.expired_login = !refusal.verification && LooksLikeExpiredLogin(body);
    if (!refusal.verification && !refusal.expired_login)
        return std::nullopt;
    return refusal;
}

std::string UnreadableAnswerMessage(int httpStatus, std::string_view body)
{
    if (const auto refusal = ReadPlatformRefusal(body)) {
        if (!refusal->text.empty())
            return "平台拒绝：" + refusal->text;
        if (refusal->verification)
            return "平台要求验证";
        if (refusal->expired_login)
            return "登录已过期";
    }
    // Reached when no refusal was read: status 502 gives the server-error line with 502, while
    // status 200 with unknown content gives the last line.
    if (httpStatus >= 400)
        return "服务器返回错误 " + std::to_string(httpStatus);
    return "平台返回了无法识别的内容";
}

} // namespace shangque

/*
 * Sends GET and POST requests to the merchant backend through the session's cookie-carrying fetch
 * and reads the answers. Both entry points fill an HttpRequest and hand it to Send, which joins
 * host and path and sorts the outcome into no host, network failure, non-2xx status or an arrived
 * body.
 */
#include "backend/MerchantRequest.h"

#include "backend/AnswerJson.h"
#include "util/Text.h"
#include "web/Hosts.h"
#include "web/HttpRequest.h"
#include "web/PlatformRefusal.h"
#include "web/PlatformSession.h"

#include <nlohmann/json.hpp>

namespace shangque {

namespace {

MerchantAnswer Send(PlatformSession& session, HttpRequest& request, const std::string& path)
{
    MerchantAnswer answer;
    const std::string base = Hosts::Get("merchant");
    // An unset host fails before any request is made, and status stays 0.
    if (base.empty()) {
        answer.failure = "未设置商家后台地址";
        return answer;
    }
    request.url = base + path;
    std::string text = session.FetchWithCookies(request);
    // A network failure also leaves status at 0 and drops whatever text came back.
    if (request.error.failed()) {
        answer.failure = "网络请求失败";
        return answer;
    }
    answer.status = request.status;
    // A non-2xx answer keeps its status but not its body: the body only shapes the failure
    // wording, and arrived stays false.
    if (request.status < 200 || request.status > 299) {
        answer.failure = UnreadableAnswerMessage(request.status, text);
        return answer;
    }
    answer.arrived = true;
    answer.text = std::move(text);
    return answer;
}

} // namespace

MerchantAnswer MerchantGet(PlatformSession& session, const std::string& path, std::stop_token stop)
{
    HttpRequest request;
    request.method = "GET";
    request.stop = stop;
    return Send(session, request, path);
}

MerchantAnswer MerchantPost(PlatformSession& session, const std::string& path, const std::string& body,
    std::stop_token stop, std::string_view headerLine)
{
    HttpRequest request;
    request.method = "POST";
    request.body_text = body;
    // The header line replaces the request's headers as a whole.
    request.headers = std::string(headerLine);
    request.stop = stop;
    return Send(session, request, path);
}

std::string MerchantErrorText(std::string_view text)
{
    return TextBetween(text, R"("error_msg":")", "\"", 1, true);
}

bool MerchantSucceeded(std::string_view text)
{
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_object()) {
        const auto found = json.find("success");
        if (found != json.end() && found->is_boolean())
            return found->get<bool>();
    }
    // When the text is not a JSON object with a boolean success, any occurrence of true, even
    // inside a longer word, counts as success.
    return text.find("true") != std::string_view::npos;
}

WriteVerdict JudgeWriteAnswer(int httpStatus, std::string_view body)
{
    WriteVerdict verdict;
    if (httpStatus >= 200 && httpStatus <= 299 && answer_json::Succeeded(nlohmann::json::parse(body, nullptr, false))) {
        verdict.ok = true;
        return verdict;
    }
    const auto refusal = ReadPlatformRefusal(body);
    // The platform's own refusal text comes first; without one, the status and body are worded by
    // UnreadableAnswerMessage.
    verdict.failure = refusal && !refusal->text.empty() ? refusal->text : UnreadableAnswerMessage(httpStatus, body);
    return verdict;
}

bool IsDigitId(std::string_view text)
{
    // Only ASCII digits pass: "" and "12a" are false, "0042" is true.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace shangque

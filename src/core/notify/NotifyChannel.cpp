/*
 * Sends one NotifyMessage per call over one channel and sorts the result into Sent, Retry or
 * Failed. Desktop messages go to the sink. Both robots build the same text body, post it through
 * PostJson and then read the robot's errcode; the DingTalk subclass only supplies a signed address
 * for each request. The generic webhook posts the message's prepared JSON and is judged by HTTP
 * status alone, while CutText shortens robot error texts for the reason strings.
 */
#include "notify/NotifyChannel.h"

#include "notify/DingTalkSign.h"
#include "web/HttpClient.h"

#include <nlohmann/json.hpp>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

// Applies to every request of every HTTP channel.
constexpr int kTimeoutSeconds = 10;

SendOutcome Outcome(SendOutcome::Status status, std::string reason = {})
{
    return { status, std::move(reason) };
}

// A POST of a JSON body; the outcome of the transport and the HTTP status, or Sent with the body.
SendOutcome PostJson(
    const std::string& name, const std::string& url, const std::string& body, std::stop_token stop, std::string& answer)
{
    HttpRequest request;
    request.url = url;
    request.method_code = 1;
    request.body_bytes = body;
    request.headers = "Content-Type: application/json; charset=utf-8";
    request.timeout_seconds = kTimeoutSeconds;
    request.merge_cookies = false;
    request.stop = stop;
    answer = HttpClient::FetchEx(request);
    // Transport failures come first, since no status was received. Then 5xx and 429 (too many
    // requests) become Retry before the remaining non-2xx codes become Failed, so a 503 is tried
    // again while a 404 is not.
    if (request.error.failed())
        return Outcome(SendOutcome::Status::Retry, name + "连接失败（" + request.error.message + "）");
    if (request.status >= 500 || request.status == 429)
        return Outcome(SendOutcome::Status::Retry, name + "暂时不可用（HTTP " + std::to_string(request.status) + "）");
    if (request.status < 200 || request.status >= 300)
        return Outcome(SendOutcome::Status::Failed, name + "拒绝了消息（HTTP " + std::to_string(request.status) + "）");
    return Outcome(SendOutcome::Status::Sent);
}

} // namespace

std::string CutText(const std::string& text, std::size_t maxBytes)
{
    static const std::string mark = "…";
    if (text.size() <= maxBytes)
        return text;
    // Leaves room for the three-byte mark, e.g. maxBytes 120 starts at byte 117; the loop then
    // steps back over UTF-8 continuation bytes (10xxxxxx) so the kept prefix ends on a whole
    // character.
    std::size_t end = maxBytes > mark.size() ? maxBytes - mark.size() : 0;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end; // not inside a character
    return text.substr(0, end) + mark;
}

DesktopChannel::DesktopChannel(std::shared_ptr<DesktopNotifySink> sink)
    : m_sink(std::move(sink))
{
}

SendOutcome DesktopChannel::Send(const NotifyMessage& message, std::stop_token stop)
{
    if (!m_sink)
        return Outcome(SendOutcome::Status::Failed, "桌面提醒不可用");
    std::string why = m_sink->ShowDesktopMessage(message.title, message.text, stop);
    if (!why.empty())
        return Outcome(SendOutcome::Status::Failed, std::move(why));
    return Outcome(SendOutcome::Status::Sent);
}

TextRobot::TextRobot(std::string webhook)
    : m_webhook(std::move(webhook))
{
}

SendOutcome TextRobot::Send(const NotifyMessage& message, std::stop_token stop)
{
    // The replace handler makes dump turn invalid UTF-8 in the text into U+FFFD instead of
    // throwing.
    const Json body = { { "msgtype", "text" }, { "text", { { "content", message.text } } } };
    std::string answer;
    SendOutcome outcome
        = PostJson(Name(), RequestUrl(), body.dump(-1, ' ', false, Json::error_handler_t::replace), stop, answer);
    if (!outcome.sent())
        return outcome;
    // Parsed without exceptions: an unreadable answer yields a non-object and is treated as Retry,
    // since a 2xx reply without a readable errcode does not show that the message arrived.
    const Json reply = Json::parse(answer, nullptr, false);
    if (!reply.is_object() || !reply.contains("errcode") || !reply["errcode"].is_number_integer())
        return Outcome(SendOutcome::Status::Retry, Name() + "的回答无法读取");
    const long long code = reply["errcode"].get<long long>();
    if (code == 0)
        return outcome;
    std::string errmsg = reply.value("errmsg", std::string());
    if (errmsg.size() > 120)
        errmsg = CutText(errmsg, 120);
    const std::string reason = Name() + "返回错误 " + std::to_string(code) + (errmsg.empty() ? "" : "：" + errmsg);
    // Only the subclass's rate-limit code is retried; any other nonzero errcode, such as a bad
    // token or signature, is final.
    return Outcome(IsRateLimitCode(code) ? SendOutcome::Status::Retry : SendOutcome::Status::Failed, reason);
}

DingTalkRobot::DingTalkRobot(std::string webhook, std::string secret, std::function<long long()> clockMs)
    : TextRobot(std::move(webhook))
    , m_secret(std::move(secret))
    , m_clockMs(clockMs ? std::move(clockMs) : std::function<long long()>(&UnixMilliseconds))
{
}

std::string DingTalkRobot::RequestUrl() const
{
    if (m_secret.empty())
        return m_webhook;
    return SignedDingTalkUrl(m_webhook, m_secret, m_clockMs()); // signed afresh for every try
}

SendOutcome GenericWebhook::Send(const NotifyMessage& message, std::stop_token stop)
{
    std::string answer;
    // The reply body is not read: any 2xx counts as Sent.
    return PostJson(Name(), m_url, message.json, stop, answer);
}

} // namespace shangque

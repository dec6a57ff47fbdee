/*
 * Looks up parcel numbers one at a time against the parcel-query service and turns each JSONP
 * answer into a TrackingRow. RunParcelLookup cleans the pasted text, sends one warm-up query, then
 * queries each number and reports rows to the sink. When an answer carries the captcha mark, the
 * worker blocks on a condition variable until CaptchaClosed is called from another thread, then
 * queries once more. The mutex guards only the two captcha flags; the callback name is fixed at
 * construction and shared by every query.
 */
#include "backend/ParcelTracker.h"

#include "backend/TrackingCaptcha.h"
#include "extract/RegexMatcher.h"
#include "jobs/Delay.h"
#include "util/Encoding.h"
#include "util/Text.h"
#include "util/TimeText.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformRefusal.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <initializer_list>
#include <random>

namespace shangque {

namespace {

// Group 1 is an optional first array element, with groups 2 and 3 as its time and text; the greedy
// .* then lands groups 4 and 5 on the last element before "]"; group 6 is fullname. With one
// record, group 1 backtracks to empty, because the rest still needs a record of its own.
constexpr const char* kAnswerPattern
    = R"re("context":\[(\{"time":"(\d+)","desc":"(.*?)"\})?.*\{"time":"(\d+)","desc":"(.*?)"\}\].*?"fullname":"(.*?)")re";

std::string RecordTime(const std::string& digits)
{
    // At most 18 digits always fit in a long long, so stoll cannot overflow; an empty or longer
    // run gives an empty time.
    if (digits.empty() || digits.size() > 18)
        return {};
    return FormatDateTime(UnixToTime(std::stoll(digits)));
}

// The JSON inside a JSONP call ("cb({...})"), or the text itself when it is no call.
std::string_view JsonpBody(std::string_view text)
{
    const auto open = text.find('(');
    // The last ")" is used so that parentheses inside the JSON stay in the body; "cb({...})" gives
    // "{...}".
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return text;
    return text.substr(open + 1, close - open - 1);
}

long long UnixMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

const std::vector<CourierCode>& CourierCodes()
{
    // A function-local static, built once on first use; the order is the courier box's order, so
    // front() is the automatic entry.
    static const std::vector<CourierCode> codes {
        { "自动", 1, "_auto" },
        { "中通", 2, "zhongtong" },
        { "EMS", 3, "ems" },
        { "顺丰", 4, "shunfeng" },
        { "圆通", 5, "yuantong" },
        { "申通", 6, "shentong" },
        { "天天", 7, "tiantian" },
        { "韵达", 8, "yunda" },
        { "百世", 9, "huitongkuaidi" },
        { "全峰", 10, "quanfengkuaidi" },
        { "宅急送", 11, "zhaijisong" },
        { "安能", 12, "annengwuliu" },
        { "国通", 13, "guotongkuaidi" },
        { "快捷", 14, "kuaijiesudi" },
        { "优速", 15, "youshuwuliu" },
    };
    return codes;
}

std::string CourierCodeOf(std::string_view item)
{
    for (const CourierCode& entry : CourierCodes())
        if (item == entry.item)
            return entry.code;
    // Unknown or empty box texts fall back to "_auto".
    return CourierCodes().front().code;
}

ParcelTracker::ParcelTracker()
    : m_callback(MakeCallbackName(UnixMilliseconds(), std::random_device {}()))
{
}

std::string ParcelTracker::CountText(int numbers) { return "本次共查" + std::to_string(numbers) + "个单号"; }

CleanedNumbers ParcelTracker::CleanTrackingNumbers(std::string_view text)
{
    // Lines end with CR LF inside the system; a box may hand over bare line feeds.
    std::string lines;
    // A bare LF becomes CR LF, and an existing CR LF is left as it is, so the dedupe and split
    // below see one separator.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            lines += '\r';
        lines += text[i];
    }
    lines = DedupeJoined(lines, "\r\n");
    RegexMatcher matcher;
    // Every digit run becomes its own entry: "a12b34" yields 12 and 34. Dedupe runs again because
    // a run can repeat a number from another line.
    matcher.Execute(R"((\d+))", lines, false, false);
    std::vector<std::string> runs;
    for (int i = 1; i <= matcher.MatchCount(); ++i)
        runs.push_back(matcher.SubMatch(i, 1));
    // Text without digits yields "0", which is then split into the single number "0", so the count
    // is 1.
    std::string cleaned = runs.empty() ? std::string("0") : RemoveBlankLines(JoinText(runs, "\r\n"));
    cleaned = DedupeJoined(cleaned, "\r\n");

    CleanedNumbers result;
    result.text = cleaned;
    result.numbers = SplitText(cleaned, "\r\n");
    return result;
}

std::string ParcelTracker::MakeCallbackName(long long unix_milliseconds, unsigned long long seed)
{
    std::mt19937_64 random(seed);
    std::string digits = "1102"; // the script version the service's own page carries
    // The total length includes the four-digit prefix, so 17 or 18 random digits follow it, chosen
    // by the seed.
    const int length = 21 + static_cast<int>(random() % 2);
    while (static_cast<int>(digits.size()) < length)
        digits += static_cast<char>('0' + random() % 10);
    return "jQuery" + digits + "_" + ZeroPad(unix_milliseconds, 13);
}

std::string ParcelTracker::TrackingQueryUrl(const std::string& callback, const std::string& code,
                                            const std::string& number)
{
    // Every variable part is escaped by QueryValue; only appid is fixed text.
    return Hosts::Get("parcel_query") + "/pae/channel/data/asyncqury?cb=" + TrackingCaptcha::QueryValue(callback)
        + "&appid=4001&com=" + TrackingCaptcha::QueryValue(code) + "&nu=" + TrackingCaptcha::QueryValue(number);
}

std::string ParcelTracker::DetailPageUrl(const std::string& number)
{
    return Hosts::Get("search_engine_result") + "ie=utf-8&q=" + TrackingCaptcha::QueryValue(number);
}

std::string ParcelTracker::TrackingSiteUrl() { return Hosts::Get("parcel_site"); }

std::string ParcelTracker::SignedMark(std::string_view text)
{
    auto has = [text](std::initializer_list<std::string_view> words) {
        for (std::string_view word : words)
            if (text.find(word) != std::string_view::npos)
                return true;
        return false;
    };
    // Refused or returned comes first: "拒签" and "签收失败" hold 签 but are the opposite of a delivery.
    if (has({ "拒签", "拒收", "退回", "签收失败" }))
        return "退";
    if (has({ "未签收", "待签收" }))
        return {};
    if (has({ "已签收", "签收成功", "已代签", "代签收", "签收人", "投递成功", "派送成功", "妥投" }))
        return "签";
    return {};
}

TrackingRow ParcelTracker::FailedRow(const std::string& number, const char* text)
{
    TrackingRow row;
    row.tracking_number = number;
    // The text goes under latest_time, the column RunParcelLookup checks by prefix when counting
    // failures.
    row.latest_time = text;
    return row;
}

TrackingRow ParcelTracker::ParseTrackingAnswer(std::string_view text, const std::string& number)
{
    TrackingRow row;
    row.tracking_number = number;
    RegexMatcher matcher;
    matcher.Execute(kAnswerPattern, text, false, false, false);
    if (matcher.MatchCount() == 0) {
        // The service's own answer for a number it does not know is a JSON object with its "status" and
        // no message; a message ("访问太频繁"), a refusal or anything else is a failed query, never "not found".
        const std::string_view body = JsonpBody(text);
        const auto answer = nlohmann::json::parse(body, nullptr, false);
        const auto refusal = ReadPlatformRefusal(body);
        // A refusal counts as soon as it flags verification or expired login, or carries text.
        const bool refused = refusal && (refusal->verification || refusal->expired_login || !refusal->text.empty());
        const auto msg = answer.is_object() ? answer.find("msg") : answer.end();
        const std::string said = msg != answer.end() && msg->is_string() ? msg->get<std::string>() : std::string();
        // Example: {"status":0} gives the not-found text; {"status":0,"msg":"访问太频繁"} gives
        // "查询失败（平台拒绝：访问太频繁）"; an HTML page gives 查询失败 with UnreadableAnswerMessage(200, …).
        if (answer.is_object() && answer.contains("status") && said.empty() && !refused)
            row.latest_time = kNotFoundText;
        else
            row.latest_time = std::string(kFailedText) + "（"
                + (said.empty() || refused ? UnreadableAnswerMessage(200, body) : "平台拒绝：" + said) + "）";
        return row;
    }
    row.courier = matcher.SubMatch(1, 6);
    row.first_time = RecordTime(matcher.SubMatch(1, 4));
    row.first_text = matcher.SubMatch(1, 5);
    // Group 1 is empty only with a single record, so first and latest come from groups 4 and 5;
    // otherwise the array's first element is the latest.
    if (matcher.SubMatch(1, 1).empty()) {
        // One record only: it is the latest as well as the first.
        row.latest_time = row.first_time;
        row.latest_text = row.first_text;
    } else {
        row.latest_time = RecordTime(matcher.SubMatch(1, 2));
        row.latest_text = matcher.SubMatch(1, 3);
    }
    row.signed_mark = SignedMark(row.latest_text);
    return row;
}

bool ParcelTracker::Query(const std::string& code, const std::string& number, std::string& text,
                          std::stop_token stop) const
{
    HttpRequest request;
    request.url = TrackingQueryUrl(m_callback, code, number);
    request.stop = stop;
    const std::string body = HttpClient::FetchAnsi(request);
    // On failure, text is left untouched; the caller then relies on the returned false.
    if (!request.error.ok())
        return false;
    // Unescaped before RunParcelLookup searches for the captcha mark and before the regex reads
    // it.
    text = UnescapeUnicode(body);
    return true;
}

void ParcelTracker::CaptchaClosed(bool accepted)
{
    {
        std::lock_guard lock(m_mutex);
        // The flags are set under the lock and the notify comes after it. Because the wait tests
        // m_captchaOpen rather than the signal, a call made before the worker starts waiting, even
        // from inside CaptchaDemanded, is not lost.
        m_captchaOpen = false;
        m_captchaAccepted = accepted;
    }
    m_captchaDone.notify_all();
}

bool ParcelTracker::WaitForCaptcha(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    // Returns the predicate's value: false only when stop was requested while the window was still
    // open.
    return m_captchaDone.wait(lock, stop, [this] { return !m_captchaOpen; });
}

ParcelLookupSummary ParcelTracker::RunParcelLookup(const ParcelLookupInput& input, ParcelTrackerSink& sink,
                                                   std::stop_token stop)
{
    ParcelLookupSummary summary;
    const CleanedNumbers cleaned = CleanTrackingNumbers(input.numbers_text);
    sink.NumbersCleaned(cleaned.text);
    summary.numbers = static_cast<int>(cleaned.numbers.size());
    // Over 1000 numbers: no query is sent, started stays false and Finished still comes.
    if (summary.numbers > kMaxNumbers) {
        sink.Message(kTooManyMessage);
        sink.Finished(summary);
        return summary;
    }
    summary.started = true;
    sink.CountText(CountText(summary.numbers));

    std::string ignored;
    // A stop during the warm-up returns with started true but without Finished, like every stopped
    // return below.
    Query("_auto", kWarmUpNumber, ignored, stop); // opens the service's session; its answer is not used
    if (stop.stop_requested())
        return summary;

    for (const std::string& number : cleaned.numbers) {
        // The courier is read for every number, so a change in the box applies from the next
        // number on.
        const std::string code = CourierCodeOf(input.courier ? input.courier() : std::string());
        std::string text;
        bool arrived = Query(code, number, text, stop);
        bool captchaPassed = true;
        if (arrived && text.find(kCaptchaMark) != std::string::npos) {
            {
                // Flags are reset before the sink is told, so a CaptchaClosed call made inside
                // CaptchaDemanded counts.
                std::lock_guard lock(m_mutex);
                m_captchaOpen = true;
                m_captchaAccepted = false;
            }
            sink.CaptchaDemanded(number);
            if (!WaitForCaptcha(stop))
                return summary;
            {
                std::lock_guard lock(m_mutex);
                captchaPassed = m_captchaAccepted;
            }
            if (captchaPassed) {
                arrived = Query(code, number, text, stop);
                // One retry only: a second captcha demand fails the number. A retry that did not
                // arrive keeps captchaPassed true and ends in the plain failed row below.
                captchaPassed = !arrived || text.find(kCaptchaMark) == std::string::npos;
            }
        }
        if (stop.stop_requested())
            return summary;
        TrackingRow row;
        if (!captchaPassed) {
            row = FailedRow(number, kCaptchaFailedText);
            ++summary.failed;
        } else if (arrived) {
            row = ParseTrackingAnswer(text, number);
            // The prefix check counts both "查询失败（…）" forms from ParseTrackingAnswer; the not-found
            // text is not a failure.
            if (row.latest_time.rfind(kFailedText, 0) == 0)
                ++summary.failed;
        } else {
            row = FailedRow(number, kFailedText);
            ++summary.failed;
        }
        // Row numbers are 1-based and follow the order of the cleaned numbers.
        row.number = ++summary.rows;
        sink.RowAdded(row);
        // A 5 ms pause between numbers; it returns false on stop, which ends the run without
        // Finished.
        if (!Delay(std::chrono::milliseconds(5), stop))
            return summary;
    }
    summary.completed = true;
    // Example: 3 failures give "完成，3个单号查询失败".
    sink.Message(summary.failed > 0 ? std::string(kDoneMessage) + "，" + std::to_string(summary.failed) + "个单号查询失败"
                                    : std::string(kDoneMessage));
    sink.Finished(summary);
    return summary;
}

} // namespace shangque

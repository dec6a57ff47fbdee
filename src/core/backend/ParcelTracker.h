#pragma once
// Parcel tracking through the outside parcel-query service of a web search engine (the tab "物流监控" and
// `parcel-track`): the pasted numbers are cleaned (digit runs only, each once), then each is asked for
// with the chosen courier code and listed with its signed mark, courier, latest and first record. When
// the service demands a captcha, the lookup waits until the captcha window (or the CLI's prompt) is done
// and asks once more.
//
//   ParcelTracker tracker;
//   ParcelLookupInput input{.numbers_text = box, .courier = [&] { return CurrentCourierItem(); }};
//   ParcelLookupSummary done = tracker.RunParcelLookup(input, sink, stop);     // on a worker
//   ...UI thread, when the window the sink asked for is closed: tracker.CaptchaClosed(accepted);
//
// A number whose captcha was not answered (the window closed without an accepted text, the end of the
// CLI's input, or a second demand after it) is not looked up: its row reads "查询失败（验证码未通过）"
// and counts as failed, like a number whose answer did not arrive.
//
// The captcha window itself uses TrackingCaptcha with the tracker's callback name.
#include "backend/TrackingRow.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

struct CourierCode {
    const char* item; // the courier box's text
    int data;
    const char* code; // the service's courier code
};

// The courier box's fixed items, "自动" first.
const std::vector<CourierCode>& CourierCodes();
// The code of a box text; "" and unknown texts count as "自动" ("_auto").
std::string CourierCodeOf(std::string_view item);

struct CleanedNumbers {
    std::string text;                 // written back into the numbers box, lines joined by CR LF
    std::vector<std::string> numbers; // the numbers to query, in order
};

struct ParcelLookupInput {
    std::string numbers_text;
    // Read again before every number (the courier box's current text); empty: "自动".
    std::function<std::string()> courier;
};

struct ParcelLookupSummary {
    bool started = false;   // the numbers passed the count check
    bool completed = false; // every number was asked for ("完成")
    int numbers = 0;
    int rows = 0;
    int failed = 0; // numbers whose answer did not arrive or whose captcha was not passed ("查询失败…" rows)
};

class ParcelTrackerSink {
public:
    virtual ~ParcelTrackerSink() = default;
    // The cleaned numbers, for the numbers box.
    virtual void NumbersCleaned(const std::string& /*text*/) {}
    // "本次共查N个单号".
    virtual void CountText(const std::string& /*text*/) {}
    virtual void RowAdded(const TrackingRow& row) = 0;
    // A text for a message box ("完成", "完成，N个单号查询失败", the over-1000 refusal).
    virtual void Message(const std::string& text) = 0;
    // The service demands a captcha for `number`: open the captcha window. The lookup waits until
    // ParcelTracker::CaptchaClosed() is called (or it is stopped); a sink may also call it before returning.
    virtual void CaptchaDemanded(const std::string& number) = 0;
    // The run ended (not called when it was stopped).
    virtual void Finished(const ParcelLookupSummary& /*summary*/) {}
};

class ParcelTracker {
public:
    static constexpr int kMaxNumbers = 1000;
    static constexpr const char* kTooManyMessage
        = "本次查询超过1000个，为避免封ip出错，请单次不要超过1000个并间隔时间";
    static constexpr const char* kDoneMessage = "完成";
    static constexpr const char* kNotFoundText = "没查到，请到快递官网核实";
    static constexpr const char* kFailedText = "查询失败";
    static constexpr const char* kCaptchaFailedText = "查询失败（验证码未通过）";
    static constexpr const char* kCaptchaMark = "请输入验证码";
    static constexpr const char* kWarmUpNumber = "6456456454";

    ParcelTracker();
    ParcelTracker(const ParcelTracker&) = delete;
    ParcelTracker& operator=(const ParcelTracker&) = delete;

    ParcelLookupSummary RunParcelLookup(const ParcelLookupInput& input, ParcelTrackerSink& sink,
                                        std::stop_token stop = {});

    // The captcha window was closed: `accepted` when the service accepted a typed text (the number is then
    // asked for again), false when the merchant closed it without (the number fails). Any thread.
    void CaptchaClosed(bool accepted);
    // The JSONP callback name of this tracker, also used by its captcha window.
    const std::string& CallbackName() const { return m_callback; }

    // "本次共查N个单号".
    static std::string CountText(int numbers);
    // Repeats removed, every digit run on a line of its own, "0" when there is none.
    static CleanedNumbers CleanTrackingNumbers(std::string_view text);
    // "jQuery" + 21 or 22 digits + "_" + a 13-digit millisecond time.
    static std::string MakeCallbackName(long long unix_milliseconds, unsigned long long seed);
    static std::string TrackingQueryUrl(const std::string& callback, const std::string& code,
                                        const std::string& number);
    // Reads one answer into the row of `number`. A single record is both the latest and the first. An
    // answer without records is "没查到…" when it is the service's JSON answer for an unknown number,
    // and "查询失败（…）" with the service's refusal, or its unreadable content, otherwise.
    static TrackingRow ParseTrackingAnswer(std::string_view text, const std::string& number);
    // The "是否签收" mark of a record text: "签" only when it says the parcel was delivered, "退" when it
    // was refused or is on its way back, "" otherwise (待签收, 未签收, in transit).
    static std::string SignedMark(std::string_view text);
    // The row of a number that was not looked up: `text` under "最近更新时间".
    static TrackingRow FailedRow(const std::string& number, const char* text);
    // The search engine's result page for a number ("查看详情").
    static std::string DetailPageUrl(const std::string& number);
    // The outside tracking site's number-query page.
    static std::string TrackingSiteUrl();

private:
    // One query, answer decoded; false when no answer arrived.
    bool Query(const std::string& code, const std::string& number, std::string& text, std::stop_token stop) const;
    // Blocks until CaptchaClosed() or a stop; false when stopped.
    bool WaitForCaptcha(std::stop_token stop);

    std::string m_callback;
    std::mutex m_mutex;
    std::condition_variable_any m_captchaDone;
    bool m_captchaOpen = false;
    bool m_captchaAccepted = false;
};

} // namespace shangque

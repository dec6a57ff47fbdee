// Parcel tracking against the simulated parcel-query service: number cleaning and the count check, the
// courier codes, the rows of multi- and one-record answers, and the captcha flow.
#include "SimFaults.h"
#include "SimHostsTest.h"
#include "SimParcel.h"
#include "backend/ParcelTracker.h"
#include "backend/TrackingCaptcha.h"
#include "extract/RegexMatcher.h"

#include <gtest/gtest.h>

#include <thread>

namespace shangque::test {
namespace {

// Collects each report. onCount and onCaptcha run when the count is shown or a captcha is asked
// for, so a test can stop the run or answer the captcha at that moment.
struct ParcelSink : ParcelTrackerSink {
    std::vector<TrackingRow> rows;
    std::vector<std::string> messages;
    std::string cleaned;
    std::string count;
    std::function<void()> onCaptcha;
    std::function<void()> onCount;
    int captchas = 0;
    std::string captchaNumber;
    void NumbersCleaned(const std::string& text) override { cleaned = text; }
    void CountText(const std::string& text) override
    {
        count = text;
        if (onCount)
            onCount();
    }
    void RowAdded(const TrackingRow& row) override { rows.push_back(row); }
    void Message(const std::string& text) override { messages.push_back(text); }
    // Records which number asked for the captcha and how many captchas were asked for.
    void CaptchaDemanded(const std::string& number) override
    {
        ++captchas;
        captchaNumber = number;
        if (onCaptcha)
            onCaptcha();
    }
};

// SetUp resets the simulated parcel service so no captcha state or records carry over between
// tests.
class ParcelTrackerTest : public SimHostsTest {
protected:
    void SetUp() override
    {
        SimHostsTest::SetUp();
        SimParcel::Of(sim()).Reset();
    }
    // Lists each query as "courier code:number"; requests without an nu parameter are left out.
    std::vector<std::string> QueriedCodes()
    {
        std::vector<std::string> codes;
        for (const SimRequestRecord& record : sim().RequestsTo("/pae/channel/data/asyncqury"))
            if (record.params.count("nu"))
                codes.push_back(record.params.find("com")->second + ":" + record.params.find("nu")->second);
        return codes;
    }

    // The tracker and sink live for the whole test, so a test that runs twice resets the sink with
    // sink = {}.
    ParcelTracker tracker;
    ParcelSink sink;
};

// Only the numbers box is filled; the courier and other fields keep their defaults.
ParcelLookupInput Input(std::string numbers)
{
    ParcelLookupInput input;
    input.numbers_text = std::move(numbers);
    return input;
}

// Makes count distinct numbers from 7700000000 up, each on its own CRLF line, with the whole list
// written repeats times. Numbers(2, 2) gives 7700000000, 7700000001, 7700000000, 7700000001.
std::string Numbers(int count, int repeats = 1)
{
    std::string text;
    for (int r = 0; r < repeats; ++r)
        for (int i = 0; i < count; ++i)
            text += std::to_string(7700000000LL + i) + "\r\n";
    return text;
}

TEST(ParcelTrackerRules, CleaningKeepsEachDigitRunOnce)
{
    // Each run of digits is one number, and letters and separators drop out. A repeat keeps only
    // its first place, and the result is joined with CRLF. Text without digits yields the single
    // number "0".
    const std::pair<const char*, const char*> cases[] = {
        { "YT123456789, 7700112233\r\n7700112233", "123456789\r\n7700112233" },
        { "no digits", "0" },
        { "", "0" },
        { "12\n12\n\n34 12", "12\r\n34" },
    };
    for (const auto& [box, cleaned] : cases) {
        const CleanedNumbers result = ParcelTracker::CleanTrackingNumbers(box);
        EXPECT_EQ(result.text, cleaned) << box;
        // One number is expected when the cleaned text has no CRLF, otherwise two.
        EXPECT_EQ(result.numbers.size(), std::string(cleaned).find("\r\n") == std::string::npos ? 1u : 2u) << box;
    }
}

TEST(ParcelTrackerRules, CallbackNameHasTheServiceShape)
{
    // Twenty seeds with one fixed time: the name is jQuery, then 21 or 22 digits, an underscore
    // and the millisecond time.
    for (unsigned long long seed = 0; seed < 20; ++seed) {
        const std::string name = ParcelTracker::MakeCallbackName(1512964800123LL, seed);
        RegexMatcher matcher;
        matcher.Execute(R"(^jQuery\d{21,22}_1512964800123$)", name);
        EXPECT_EQ(matcher.MatchCount(), 1) << name;
    }
    EXPECT_EQ(CourierCodeOf("百世"), "huitongkuaidi");
    // Empty or unknown courier names fall back to "_auto".
    EXPECT_EQ(CourierCodeOf(""), "_auto");
    EXPECT_EQ(CourierCodeOf("不认识"), "_auto");
    EXPECT_EQ(CourierCodes().size(), 15u);
    // Hosts::Reset drops overrides so the detail URL uses the default host.
    Hosts::Reset();
    EXPECT_EQ(ParcelTracker::DetailPageUrl("7700112232"), "https://www.baidu.com/s?ie=utf-8&q=7700112232");
}

TEST(ParcelTrackerRules, SignedOnlyWhenDeliveredAndReturnedHasItsOwnMark)
{
    // "签" is given only for delivered texts and "退" for refused, failed or returned delivery.
    // Texts that contain 签收 without a delivery, such as 待签收 or 未签收, get no mark, and 签收失败 counts
    // as returned.
    const std::pair<const char*, const char*> marks[] = {
        { "已签收", "签" },
        { "快件已投递成功", "签" },
        { "派送成功", "签" },
        { "已签收，签收人：本人，感谢使用", "签" },
        { "[杭州市] 快件已被拒签，正在退回", "退" },
        { "签收失败，联系不上收件人", "退" },
        { "快件已退回寄件人", "退" },
        { "待签收", "" },
        { "快件未签收，将再次派送", "" },
        { "商家已发货，揽收成功", "" },
        { "运输中", "" },
    };
    for (const auto& [text, mark] : marks)
        EXPECT_EQ(ParcelTracker::SignedMark(text), mark) << text;
}

TEST(ParcelTrackerRules, OneRecordIsTheLatestAndTheFirst)
{
    // Builds a callback-wrapped answer whose records are listed newest first.
    auto answer = [](const std::string& records) {
        return R"(cb({"data":{"info":{"context":[)" + records + R"(]},"company":{"fullname":"圆通速递"}}}))";
    };
    const std::string older = R"({"time":"1512964800","desc":"已揽收"})";
    const TrackingRow row
        = ParcelTracker::ParseTrackingAnswer(answer(R"({"time":"1513051200","desc":"已签收"},)" + older), "1");
    EXPECT_EQ(row.Cells(), (std::array<std::string, 8> { "0", "签", "1", "圆通速递", "2017-12-12 12:00:00", "已签收",
                               "2017-12-11 12:00:00", "已揽收" }));
    // One record fills both the latest and the earliest cells.
    const TrackingRow single = ParcelTracker::ParseTrackingAnswer(answer(older), "5");
    EXPECT_EQ(single.Cells(), (std::array<std::string, 8> { "0", "", "5", "圆通速递", "2017-12-11 12:00:00", "已揽收",
                                  "2017-12-11 12:00:00", "已揽收" }));
    // without records: "not found" only when the service says so; anything else failed
    const std::pair<const char*, const char*> empty[] = {
        { R"(cb({"msg":"","status":"-1","data":{"info":{"context":[]}}}))", "没查到，请到快递官网核实" },
        { R"(cb({"msg":"访问太频繁，请稍后再试","status":"-5"}))", "查询失败（平台拒绝：访问太频繁，请稍后再试）" },
        { "<html>安全验证</html>", "查询失败（平台要求验证）" },
        { "cb({})", "查询失败（平台返回了无法识别的内容）" },
    };
    // A row without records carries its outcome text in latest_time.
    for (const auto& [text, shown] : empty)
        EXPECT_EQ(ParcelTracker::ParseTrackingAnswer(text, "5").latest_time, shown) << text;
}

TEST_F(ParcelTrackerTest, QueriesEachNumberWithTheCourierOfTheMoment)
{
    int reads = 0;
    ParcelLookupInput input = Input("SF12345672\n7700112231\n7700112231\nx5550");
    // The courier callback is read once per number: 百世 for the first, 中通 for the rest.
    input.courier = [&] { return ++reads == 1 ? std::string("百世") : std::string("中通"); };
    const ParcelLookupSummary summary = tracker.RunParcelLookup(input, sink);
    ASSERT_TRUE(summary.completed);
    EXPECT_EQ(sink.cleaned, "12345672\r\n7700112231\r\n5550");
    EXPECT_EQ(sink.count, "本次共查3个单号");
    EXPECT_EQ(sink.messages, std::vector<std::string> { "完成" });
    // The first query, with _auto, comes before the numbers from the box; the duplicate and the
    // letter x are gone.
    EXPECT_EQ(QueriedCodes(), (std::vector<std::string> { "_auto:6456456454", "huitongkuaidi:12345672",
                                  "zhongtong:7700112231", "zhongtong:5550" }));
    ASSERT_EQ(sink.rows.size(), 3u);
    // In a run the first cell is the row's place, starting at 1.
    EXPECT_EQ(sink.rows[0].Cells(), (std::array<std::string, 8> { "1", "签", "12345672", "百世快递", "2025-12-13 04:53:20",
                                        "已签收，签收人：本人，感谢使用", "2025-12-11 04:53:20", "【义乌】已揽收" }));
    EXPECT_EQ(sink.rows[1].latest_time, "2025-12-11 04:53:20"); // its one record
    EXPECT_EQ(sink.rows[1].latest_text, "商家已发货，揽收成功");
    EXPECT_EQ(sink.rows[1].signed_mark, ""); // picked up, not delivered
    EXPECT_EQ(sink.rows[2].latest_time, "没查到，请到快递官网核实");
    const auto first = sim().RequestsTo("/pae/channel/data/asyncqury").front();
    EXPECT_EQ(first.params.find("cb")->second, tracker.CallbackName());
    EXPECT_EQ(first.params.find("appid")->second, "4001");
}

TEST_F(ParcelTrackerTest, CountCheckComesAfterCleaning)
{
    std::stop_source stop;
    // Stopping as soon as the count is shown ends the run before any number is queried.
    sink.onCount = [&] { stop.request_stop(); };
    // 1000 distinct numbers, each twice: accepted
    ParcelLookupSummary summary = tracker.RunParcelLookup(Input(Numbers(1000, 2)), sink, stop.get_token());
    EXPECT_TRUE(summary.started);
    EXPECT_EQ(sink.count, "本次共查1000个单号");
    EXPECT_TRUE(sink.messages.empty());

    sink = {};
    sim().ClearRequests();
    // 1001 distinct numbers are over the limit, so the run is refused before the count is shown
    // and before any request.
    summary = tracker.RunParcelLookup(Input(Numbers(1001)), sink);
    EXPECT_FALSE(summary.started);
    EXPECT_EQ(sink.messages, std::vector<std::string> { ParcelTracker::kTooManyMessage });
    EXPECT_TRUE(sink.count.empty());
    EXPECT_TRUE(sim().Requests().empty());
}

TEST_F(ParcelTrackerTest, CaptchaRefusedThenAcceptedAndTheNumberAskedAgain)
{
    // the secure service sits under a path segment of its host setting
    const std::string secure = sim().BaseUrl() + "/9_Q4sjW91Qh3otqbppnN2DJv";
    // Points the secure service at the simulator.
    Hosts::Override("parcel_secure", secure);
    std::vector<std::string> refusals;
    sink.onCaptcha = [&] {
        const TrackingCaptchaLoad load = TrackingCaptcha::LoadTrackingCaptcha(tracker.CallbackName());
        ASSERT_TRUE(load.ok) << load.message;
        // The picture is bitmap data, starting with BM.
        EXPECT_EQ(load.picture.substr(0, 2), "BM");
        // A wrong text and an empty one are refused before the right text is accepted.
        for (const char* typed : { "0000", "", SimParcel::kCaptchaText }) {
            const TrackingCaptchaCheck check
                = TrackingCaptcha::SubmitTrackingCaptcha(tracker.CallbackName(), typed, load.token);
            if (check.outcome == TrackingCaptchaCheck::Outcome::Refused)
                refusals.push_back(check.message);
            else
                EXPECT_EQ(check.outcome, TrackingCaptchaCheck::Outcome::Accepted);
        }
        // CaptchaClosed(true) lets the waiting run ask for the number again.
        tracker.CaptchaClosed(true);
    };
    ASSERT_TRUE(tracker.RunParcelLookup(Input("99991234562"), sink).completed);
    EXPECT_EQ(sink.captchas, 1);
    EXPECT_EQ(refusals, (std::vector<std::string> { "校验失败，请重新输入", "请输入验证码" }));
    EXPECT_EQ(SimParcel::Of(sim()).AcceptedChecks(), 1);
    ASSERT_EQ(sink.rows.size(), 1u);
    // The number's row is signed, so the query after the accepted captcha got its records.
    EXPECT_EQ(sink.rows[0].signed_mark, "签");
    // the token "vc+N/Sim=" travelled encoded and came back intact
    const auto checks = sim().RequestsTo("/9_Q4sjW91Qh3otqbppnN2DJv/pae/channel/data/asyncqury");
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_NE(checks.back().target.find("&token=vc%2B"), std::string::npos) << checks.back().target;
    // The captcha picture is loaded once from the spam path.
    EXPECT_EQ(sim().RequestsTo("/9_Q4sjW91Qh3otqbppnN2DJv/pae/component/api/spam").size(), 1u);
}

TEST_F(ParcelTrackerTest, UnansweredCaptchaFailsTheNumberAndTheRunGoesOn)
{
    // the window closed without an accepted text: the number is not asked for again
    sink.onCaptcha = [&] { tracker.CaptchaClosed(false); };
    // Two numbers: the first demands a captcha that goes unanswered, and the second answers
    // normally.
    ParcelLookupSummary summary = tracker.RunParcelLookup(Input("99990000002\r\n7700112232"), sink);
    ASSERT_TRUE(summary.completed);
    // The run completes with one failed number.
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(sink.captchaNumber, "99990000002");
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].latest_time, "查询失败（验证码未通过）");
    EXPECT_EQ(sink.rows[0].signed_mark, "");
    EXPECT_EQ(sink.rows[1].signed_mark, "签");
    EXPECT_EQ(QueriedCodes().size(), 3u); // warm-up, the captcha number once, the next number
    EXPECT_EQ(sink.messages, std::vector<std::string> { "完成，1个单号查询失败" });

    // accepted, but the service asks again: not passed either, never "没查到"
    sink = {};
    // SetAlwaysDemand makes the service ask again after every accepted captcha, so both numbers
    // fail.
    SimParcel::Of(sim()).SetAlwaysDemand(true);
    sink.onCaptcha = [&] { tracker.CaptchaClosed(true); };
    summary = tracker.RunParcelLookup(Input("12\r\n13"), sink);
    EXPECT_EQ(summary.failed, 2);
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[1].latest_time, ParcelTracker::kCaptchaFailedText);
}

TEST_F(ParcelTrackerTest, StopEndsTheCaptchaWaitAndNoRowFollows)
{
    std::stop_source stop;
    std::thread stopper;
    // request_stop runs on another thread, so the stop arrives while the run waits for the captcha
    // answer rather than inside the callback.
    sink.onCaptcha = [&] { stopper = std::thread([&] { stop.request_stop(); }); };
    const ParcelLookupSummary summary = tracker.RunParcelLookup(Input("99990000002"), sink, stop.get_token());
    // Joined after the run returns, since the thread was started during it.
    stopper.join();
    // A stopped run is not completed and adds neither a row nor a closing message.
    EXPECT_FALSE(summary.completed);
    EXPECT_TRUE(sink.rows.empty());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ParcelTrackerTest, AnswerThatDidNotArriveIsAFailedRow)
{
    // Every query answers with HTTP 500.
    sim().SetFault("/pae/channel/data/asyncqury", Fault(SimFaultKind::Http500));
    // The run still completes; a missing answer becomes a failed row instead of ending the run.
    ASSERT_TRUE(tracker.RunParcelLookup(Input("7700112232"), sink).completed);
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0].latest_time, "查询失败");
}

} // namespace
} // namespace shangque::test

// "parcel-track": tracking numbers looked up with the outside parcel-query service, as the tab "物流监控"
// does. A captcha demand is answered on the terminal: the picture goes to a file, its path and
// "captcha text:" to standard error, one answer line is read from standard input. A refused answer asks
// again for the same picture, an empty line fetches a new one, and the end of input gives up on the
// captcha: that number fails ("查询失败（验证码未通过）") and the lookup goes on with the next. Ctrl+C
// (SIGINT) or SIGTERM stops the lookup: the rows read so far stay printed, standard error says how far it
// came, and the exit code is 1 (not every number was looked up).
#include "CaptchaFile.h"
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "StopSignals.h"
#include "backend/ParcelTracker.h"
#include "backend/TrackingCaptcha.h"
#include "jobs/Delay.h"
#include "util/Text.h"

#include <fstream>
#include <sstream>

namespace {

using namespace shangque;

class TerminalSink : public ParcelTrackerSink {
public:
    TerminalSink(OutputTable& table, const CliContext& ctx, ParcelTracker& tracker, std::string picturePath,
        std::stop_token stop)
        : m_table(table)
        , m_ctx(ctx)
        , m_tracker(tracker)
        , m_picturePath(std::move(picturePath))
        , m_stop(std::move(stop))
    {
    }
    void CountText(const std::string& text) override { m_ctx.Message(text); }
    void RowAdded(const TrackingRow& row) override
    {
        const auto cells = row.Cells();
        m_table.AddRow({ cells.begin(), cells.end() });
        if (row.latest_time.rfind(ParcelTracker::kFailedText, 0) == 0)
            failed.push_back(row.tracking_number + " " + row.latest_time);
    }
    void Message(const std::string& text) override { m_ctx.Message(text); }
    void CaptchaDemanded(const std::string&) override
    {
        const bool accepted = AnswerCaptcha();
        if (!m_stop.stop_requested()) // stopped: the lookup ends without failing this number
            m_tracker.CaptchaClosed(accepted);
    }

    std::vector<std::string> failed; // "number reason" of every number that was not looked up

private:
    // True when the service accepted a typed text; false at the end of input.
    bool AnswerCaptcha()
    {
        std::string token;
        for (;;) {
            if (token.empty()) {
                const TrackingCaptchaLoad load = TrackingCaptcha::LoadTrackingCaptcha(m_tracker.CallbackName());
                std::string error;
                if (!load.ok)
                    m_ctx.Message(load.message + " (an empty line tries again)");
                else if (!WriteCaptchaPicture(load.picture, m_picturePath, error))
                    m_ctx.Message(error);
                else {
                    token = load.token;
                    m_ctx.Message("captcha picture: " + m_picturePath);
                }
            }
            if (m_stop.stop_requested())
                return false;
            m_ctx.Message("captcha text:");
            std::string typed;
            if (!ReadInputLine(m_ctx.in(), typed)) {
                // Ctrl+C interrupts the read before its stop request arrives: give it a moment to tell.
                Delay(std::chrono::milliseconds(200), m_stop);
                return false; // no more answers: as if the window were closed
            }
            if (typed.empty() || token.empty()) {
                token.clear();
                continue;
            }
            const TrackingCaptchaCheck check
                = TrackingCaptcha::SubmitTrackingCaptcha(m_tracker.CallbackName(), typed, token);
            if (check.outcome == TrackingCaptchaCheck::Outcome::Accepted)
                return true;
            m_ctx.Message(check.message);
        }
    }

    OutputTable& m_table;
    const CliContext& m_ctx;
    ParcelTracker& m_tracker;
    std::string m_picturePath;
    std::stop_token m_stop;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunParcelTrack, "parcel-track",
    "look up tracking numbers (digit runs of the lines, each once, at most 1000) with the parcel-query "
    "service; captcha answers on standard input",
    "parcel-track [--courier ITEM] [--numbers-file FILE] [--captcha-file FILE] [LINE...]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--courier", "--numbers-file", "--captcha-file" }, {}, error))
        return ctx.UsageError(error);
    const std::string courier = parsed.Value("--courier", "自动");
    bool known = false;
    std::string items;
    for (const CourierCode& code : CourierCodes()) {
        known = known || courier == code.item;
        items += std::string(items.empty() ? "" : " ") + code.item;
    }
    if (!known)
        return ctx.UsageError("--courier must be one of: " + items);

    std::string text = JoinText(parsed.positional(), "\r\n");
    if (parsed.Has("--numbers-file")) {
        std::ifstream file(parsed.Value("--numbers-file"), std::ios::binary);
        if (!file)
            return ctx.UsageError("cannot read the numbers file " + parsed.Value("--numbers-file"));
        std::ostringstream content;
        content << file.rdbuf();
        text += (text.empty() ? "" : "\r\n") + content.str();
    }
    if (parsed.positional().empty() && !parsed.Has("--numbers-file"))
        return ctx.UsageError("give tracking numbers as arguments or with --numbers-file FILE");

    if (ParcelTracker::CleanTrackingNumbers(text).numbers.size() > ParcelTracker::kMaxNumbers) {
        ctx.Message(ParcelTracker::kTooManyMessage);
        return 2; // nothing is sent
    }
    const auto& captions = TrackingRow::Captions();
    OutputTable table(ctx.out(), ctx.format(), { captions.begin(), captions.end() });
    ParcelTracker tracker;
    StopSignals signals;
    TerminalSink sink(table, ctx, tracker, parsed.Value("--captcha-file"), signals.token());
    const ParcelLookupSummary summary = tracker.RunParcelLookup(
        { .numbers_text = text, .courier = [courier] { return courier; } }, sink, signals.token());
    if (!summary.completed && signals.token().stop_requested())
        ctx.Message("已停止：" + std::to_string(summary.numbers) + "个单号中查了" + std::to_string(summary.rows) + "个");
    if (summary.failed > 0) { // after "完成，N个单号查询失败": which ones and why
        for (const std::string& number : sink.failed)
            ctx.Message(number);
        return 1;
    }
    return summary.completed ? 0 : 1;
}

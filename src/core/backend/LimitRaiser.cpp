/*
 * Raises the daily spend limits ("maxCost") of the shop's search and scene ad plans to each plan's
 * spend plus a set amount, either once or in a loop. A pass checks the input and reads both plan
 * tables. For each chosen kind it then works out every plan's new limit, journals the write, posts
 * it and reports the plan to the sink. The loop repeats passes at the interval the input gives and
 * retries retryable failures after the waits in m_retryWaits. The loop and a manual table refresh
 * run on two jobs: m_mutex guards the input and the bound shop, and m_passRunning keeps a refresh
 * from starting while a pass runs.
 */
#include "backend/LimitRaiser.h"

#include "backend/MerchantRequest.h"
#include "extract/JsonDoc.h"
#include "jobs/Delay.h"
#include "store/WriteJournal.h"
#include "util/Money.h"
#include "web/PlatformSession.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

std::string Trimmed(const std::string& text)
{
    // Only spaces and tabs are trimmed; an empty or all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // last cannot be npos here because first found a non-blank character; e.g. " 60 " gives first
    // 1, last 2, so substr(1, 2) is "60".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

constexpr int kMaximumInterval = 86400; // a day

// Whole seconds; -1 when the text is not a whole number of at most a day.
int IntervalSeconds(const std::string& text)
{
    const std::string digits = Trimmed(text);
    // The cap of 7 digits keeps std::stoi inside int range; "86401" passes it and is then refused
    // by the day cap below.
    if (!IsDigitId(digits) || digits.size() > 7)
        return -1;
    const int seconds = std::stoi(digits);
    return seconds > kMaximumInterval ? -1 : seconds;
}

// Flags a pass as running for its lifetime.
struct PassMark {
    // The flag is set on construction and cleared on destruction, so every return of a pass clears
    // it, including the early ones through end().
    explicit PassMark(std::atomic<bool>& flag)
        : flag(flag)
    {
        flag = true;
    }
    ~PassMark() { flag = false; }
    std::atomic<bool>& flag;
};

} // namespace

LimitRaiser::LimitRaiser(PlatformSession& session)
    : m_session(session)
{
}

LimitRaiser::~LimitRaiser()
{
    // Stopping both jobs before the join lets a loop that is waiting in Delay end at its next step
    // instead of running out its interval.
    m_loop.Stop();
    m_refresh.Stop();
    Wait();
}

RaiseSettings LimitRaiser::CheckInput(const RaiseInput& input)
{
    RaiseSettings settings;
    // Only the interval and the amount are required; the ceiling may stay empty.
    if (Trimmed(input.interval_text).empty() || Trimmed(input.amount_text).empty()) {
        settings.message = kMissingInputMessage;
        return settings;
    }
    if (!input.search && !input.scene) {
        settings.message = kNoKindMessage;
        return settings;
    }
    settings.interval_seconds = IntervalSeconds(input.interval_text);
    // The sign tells an unreadable text (IntervalSeconds gives -1) from a readable one that is too
    // short.
    if (settings.interval_seconds < kMinimumInterval) {
        settings.message = settings.interval_seconds < 0 ? kBadIntervalMessage : kIntervalTooShortMessage;
        settings.interval_seconds = 0;
        return settings;
    }
    // The interval is checked here, and the rest comes from the same checks a single pass uses, so
    // a loop start and a pass refuse the same amounts.
    const RaiseSettings pass = CheckPassInput(input);
    settings.message = pass.message;
    settings.amount = pass.amount;
    settings.ceiling = pass.ceiling;
    return settings;
}

RaiseSettings LimitRaiser::CheckPassInput(const RaiseInput& input)
{
    RaiseSettings settings;
    if (Trimmed(input.amount_text).empty()) {
        settings.message = kMissingInputMessage;
        return settings;
    }
    if (!input.search && !input.scene) {
        settings.message = kNoKindMessage;
        return settings;
    }
    // Amounts are whole units of kThousandths, so the limit arithmetic below stays in integers.
    const auto amount = ParseDecimalUnits(input.amount_text, kThousandths);
    if (!amount || *amount <= 0) { // 0 would set every limit to today's spend: every plan stops at once
        settings.message = kBadAmountMessage;
        return settings;
    }
    settings.amount = *amount;
    if (!Trimmed(input.ceiling_text).empty()) {
        const auto ceiling = ParseDecimalUnits(input.ceiling_text, kThousandths);
        if (!ceiling || *ceiling <= 0) {
            settings.message = kBadCeilingMessage;
            return settings;
        }
        settings.ceiling = *ceiling;
    }
    return settings;
}

// Worked in units: amount 50000 and spend 120000 give 170000, which a ceiling of 150000 cuts to
// 150000; with neverLower and a current limit of 200000 the result is nullopt, and the plan is
// kept.
std::optional<std::int64_t> LimitRaiser::PlannedLimit(
    const RaiseSettings& settings, bool neverLower, std::int64_t spend, std::optional<std::int64_t> current)
{
    auto limit = NewLimit(settings.amount, spend);
    if (!limit)
        return std::nullopt;
    if (settings.ceiling && *limit > *settings.ceiling)
        limit = settings.ceiling;
    if (neverLower && current && *current >= *limit)
        return std::nullopt;
    return limit;
}

std::optional<std::int64_t> LimitRaiser::NewLimit(std::int64_t amount, std::int64_t spend)
{
    // amount + spend overflows exactly when amount > INT64_MAX - spend, so the sum is never formed
    // then; the result is at least kMinimumLimit.
    if (amount < 0 || spend < 0 || amount > INT64_MAX - spend)
        return std::nullopt;
    return std::max(amount + spend, kMinimumLimit);
}

std::string LimitRaiser::LimitPath(PlanKind kind)
{
    // Both kinds get the same body; only the endpoint differs.
    return kind == PlanKind::Search ? "/venus/api/edit/editPlan" : "/venus/api/target/edit/maxCost";
}

std::string LimitRaiser::LimitBody(const std::string& planId, std::int64_t limit)
{
    Json body;
    body["planId"] = planId;
    body["maxCost"] = limit;
    return JsonDoc::Serialize(body);
}

bool LimitRaiser::RefreshPlanTables(LimitRaiserSink& sink, std::stop_token stop)
{
    // The scene table is read only after the search table was read; a stop between the reads ends
    // the refresh without a message.
    PlanTableRead search = ReadPlanTable(m_session, PlanKind::Search, stop);
    if (stop.stop_requested())
        return false;
    if (!search.ok) {
        sink.Message(search.message);
        return false;
    }
    PlanTableRead scene = ReadPlanTable(m_session, PlanKind::Scene, stop);
    if (stop.stop_requested())
        return false;
    if (!scene.ok) {
        sink.Message(scene.message);
        return false;
    }
    sink.TablesRead(search.table, scene.table);
    return true;
}

bool LimitRaiser::WriteKind(const PlanTable& table, const RaiseSettings& settings, bool neverLower,
    const std::string& shop, LimitRaiserSink& sink, std::stop_token stop, bool dryRun, RaisePass& pass)
{
    for (const PlanTableRow& row : table.rows) {
        if (stop.stop_requested()) {
            pass.stopped = true;
            return false;
        }
        PlanLimitResult result;
        result.kind = table.kind;
        result.plan_id = row.plan_id;
        result.name = row.name;
        result.spend_yuan = row.spend_yuan;
        result.old_limit_yuan = row.max_cost;
        const auto spend = row.SpendUnits();
        const auto current = row.LimitUnits();
        // A row is skipped when it has no id, has an unreadable spend, or its amount + spend would
        // overflow; the spend text in parentheses shows what could not be counted from.
        if (row.plan_id.empty() || !spend || !NewLimit(settings.amount, *spend)) {
            // Without an id or a spend to count from there is nothing right to write.
            result.status = PlanLimitResult::Status::Skipped;
            result.result = row.plan_id.empty() ? kBadIdText : kSkippedText;
            if (!row.plan_id.empty() && !row.spend.empty())
                result.result += "（" + row.spend + "）";
            ++pass.skipped;
            pass.plans.push_back(result);
            sink.PlanDone(result);
            continue;
        }
        const auto limit = PlannedLimit(settings, neverLower, *spend, current);
        // When the planned limit equals both the current limit and the ceiling, the same value is
        // not sent again; a nullopt limit (neverLower) is reported as kKeptText instead.
        if (!limit || (settings.ceiling && current && *current == *limit && *limit == *settings.ceiling)) {
            // the merchant's higher limit, or the ceiling already in place: nothing to change
            result.status = PlanLimitResult::Status::Kept;
            result.result = limit ? kAtCeilingText : kKeptText;
            pass.plans.push_back(result);
            sink.PlanDone(result);
            continue;
        }
        result.new_limit_yuan = FormatDecimalUnits(*limit, kThousandths);
        const std::string path = LimitPath(table.kind);
        const std::string body = LimitBody(row.plan_id, *limit);
        // A dry run only reports the path and body through WouldSend: no journal, no request, no
        // shop check and no pause.
        if (dryRun) {
            sink.WouldSend(path, body);
            result.status = PlanLimitResult::Status::DryRun;
            result.result = kDryRunText;
            pass.plans.push_back(result);
            sink.PlanDone(result);
            continue;
        }
        // The shop is compared before each write, so a shop change midway leaves the earlier
        // writes in place and sends no further one.
        if (m_session.MallId() != shop) { // another shop logged in meanwhile: not one more write
            pass.shop_changed = true;
            pass.message = kShopChangedMessage;
            return false;
        }
        std::vector<JournalEntry> entries { { 0, {}, shop, "自动加价", row.plan_id, row.name, {}, {}, row.max_cost,
            result.new_limit_yuan, {} } };
        WriteJournal journal;
        // The journal entry is opened before the request; when it cannot be written the pass ends
        // without sending, so no write goes out unrecorded.
        if (!journal.Begin(entries)) {
            pass.message = WriteJournal::kUnwritablePrefix + journal.Error();
            return false;
        }
        // A write once sent is waited for: its outcome is known whatever happens to the loop meanwhile.
        const MerchantAnswer answer = MerchantPost(m_session, path, body);
        const WriteVerdict verdict
            = answer.arrived ? JudgeWriteAnswer(answer.status, answer.text) : WriteVerdict { false, answer.failure };
        // The outcome is recorded whether the write succeeded or not.
        journal.Finish(entries, JournalResultText(verdict.ok, verdict.failure));
        if (verdict.ok) {
            result.status = PlanLimitResult::Status::Written;
            result.result = kWrittenText;
            ++pass.written;
        } else {
            result.status = answer.arrived ? PlanLimitResult::Status::Refused : PlanLimitResult::Status::Failed;
            result.result = verdict.failure.empty() ? std::string(kFailedText) : verdict.failure;
        }
        pass.plans.push_back(result);
        sink.PlanDone(result);
        if (!verdict.ok) {
            pass.message = std::string(PlanKindName(table.kind)) + "：" + result.result;
            // Only a lost answer (status 0 or 500 and above) may be retried; a refusal that
            // arrived ends the run.
            pass.retryable = !answer.arrived && (answer.status == 0 || answer.status >= 500);
            return false;
        }
        // The pause comes after a recorded write; a stop during it ends the pass as stopped.
        if (!Delay(m_writePause, stop)) {
            pass.stopped = true;
            return false;
        }
    }
    return true;
}

RaisePass LimitRaiser::RaiseLimitsOnce(
    const RaiseInput& input, LimitRaiserSink& sink, std::stop_token stop, bool dryRun)
{
    RaisePass pass;
    // The mark is set before any other step, so StartRefresh is refused for the whole pass.
    PassMark mark(m_passRunning);
    sink.PassStarted();
    // Every return goes through end(), so the sink always gets PassEnded with the pass's final
    // state.
    auto end = [&]() -> RaisePass {
        sink.PassEnded(pass);
        return pass;
    };
    const RaiseSettings settings = CheckPassInput(input);
    if (!settings.message.empty()) {
        pass.message = settings.message;
        return end();
    }
    // A run stays with the shop it was started for; a single pass with the shop logged in now.
    std::string shop = m_session.MallId();
    {
        std::lock_guard lock(m_mutex);
        // m_bound holds only while a loop runs; a single pass outside a loop works on whatever
        // shop is logged in now.
        if (m_bound && m_runShop != shop) {
            pass.shop_changed = true;
            pass.message = kShopChangedMessage;
            return end();
        }
    }
    // This pass's own snapshot of both tables: nothing is written unless both were read.
    PlanTableRead search = ReadPlanTable(m_session, PlanKind::Search, stop);
    PlanTableRead scene;
    // The scene table is read only when the search table was read and no stop came; the search
    // table's message and retry flag take precedence when both fail.
    if (search.ok && !stop.stop_requested())
        scene = ReadPlanTable(m_session, PlanKind::Scene, stop);
    if (stop.stop_requested()) {
        pass.stopped = true;
        return end();
    }
    if (!search.ok || !scene.ok) {
        pass.message = !search.ok ? search.message : scene.message;
        pass.retryable = !search.ok ? search.retryable : scene.retryable;
        return end();
    }
    sink.TablesRead(search.table, scene.table);
    if (input.search && !WriteKind(search.table, settings, input.never_lower, shop, sink, stop, dryRun, pass))
        return end();
    if (input.scene && !WriteKind(scene.table, settings, input.never_lower, shop, sink, stop, dryRun, pass))
        return end();
    // E.g. three plans, all skipped: nothing was written, kept or dry-run, so the pass fails; one
    // kept plan alongside them makes it succeed.
    if (pass.skipped > 0 && pass.written == 0
        && std::none_of(pass.plans.begin(), pass.plans.end(), [](const PlanLimitResult& plan) {
               return plan.status == PlanLimitResult::Status::Kept || plan.status == PlanLimitResult::Status::DryRun;
           })) {
        // Nothing was written because no plan could be: the plans run into their limits meanwhile. A dry
        // run in which every plan was skipped would write nothing either, and fails the same way.
        pass.message = kAllSkippedMessage;
        return end();
    }
    pass.ok = true;
    // The tables again, so that they show the new limits (only for display: a failure here ends nothing).
    if (!dryRun && !stop.stop_requested()) {
        PlanTableRead searchAfter = ReadPlanTable(m_session, PlanKind::Search, stop);
        // This second read only feeds the display; its failure leaves pass.ok true.
        PlanTableRead sceneAfter = searchAfter.ok ? ReadPlanTable(m_session, PlanKind::Scene, stop) : PlanTableRead {};
        if (searchAfter.ok && sceneAfter.ok && !stop.stop_requested())
            sink.TablesRead(searchAfter.table, sceneAfter.table);
    }
    return end();
}

void LimitRaiser::UpdateInput(const RaiseInput& input)
{
    std::lock_guard lock(m_mutex);
    m_input = input;
}

RaiseInput LimitRaiser::Input() const
{
    std::lock_guard lock(m_mutex);
    return m_input;
}

LimitRaiser::StartResult LimitRaiser::Start(std::shared_ptr<LimitRaiserSink> sink)
{
    // The previous loop may still be finishing after Stop; a second loop is not started over it.
    if (m_loop.Running())
        return { StartOutcome::Busy, "上一轮加价正在结束，请稍候再开始" };
    const RaiseSettings settings = CheckInput(Input());
    if (!settings.message.empty())
        return { StartOutcome::Refused, settings.message };
    m_refresh.Stop(); // a manual refresh's late tables would only repeat the pass's own
    {
        std::lock_guard lock(m_mutex);
        // The shop is bound under the lock before the loop starts; RunLoop's Ended guard unbinds
        // it when the loop returns.
        m_runShop = m_session.MallId();
        m_bound = true;
    }
    const int interval = settings.interval_seconds;
    m_loop.Start([this, sink = std::move(sink), interval](
                     std::stop_token stop, std::uint64_t) { RunLoop(sink, interval, stop); });
    return { StartOutcome::Started, {} };
}

void LimitRaiser::RunLoop(std::shared_ptr<LimitRaiserSink> sink, int interval, std::stop_token stop)
{
    std::string failure; // why the run ended, "" when "停止" ended it
    // The destructor runs on every return of RunLoop: it unbinds the shop and reports LoopEnded
    // with the failure, which stays empty when a stop ended the run.
    struct Ended {
        LimitRaiser& raiser;
        LimitRaiserSink& sink;
        std::string& failure;
        ~Ended()
        {
            {
                std::lock_guard lock(raiser.m_mutex);
                raiser.m_bound = false;
            }
            sink.LoopEnded(failure);
        }
    } ended { *this, *sink, failure };
    int retries = 0;
    while (!stop.stop_requested()) {
        // The boxes are read again at every pass: a changed amount counts from this pass, an amount that
        // no longer reads ends the run.
        const RaisePass pass = RaiseLimitsOnce(Input(), *sink, stop);
        if (pass.stopped || stop.stop_requested())
            return;
        if (!pass.ok) {
            const std::string why = pass.message.empty() ? std::string(kFailedText) : pass.message;
            // retries indexes m_retryWaits, so with three waits the fourth retryable failure in a
            // row ends the run; any successful pass resets it.
            if (pass.retryable && retries < static_cast<int>(m_retryWaits.size())) {
                const auto wait = m_retryWaits[static_cast<std::size_t>(retries++)];
                sink->Retrying(why, wait);
                if (!Delay(wait, stop))
                    return;
                continue;
            }
            failure = why;
            sink->Message(failure);
            return;
        }
        retries = 0;
        // The interval as the box reads now; one that is too short or unreadable keeps the last valid one.
        const int current = IntervalSeconds(Input().interval_text);
        // Reading the box each time lets a changed interval take effect from the next wait.
        if (current >= kMinimumInterval)
            interval = current;
        // The wait in one-second steps: a run whose shop was logged out or replaced meanwhile ends at once.
        for (int waited = 0; waited < interval; ++waited) {
            if (!Delay(std::chrono::seconds(1), stop))
                return;
            // The lock is held for the comparison because m_runShop is written under the same
            // mutex in Start.
            std::lock_guard lock(m_mutex);
            if (m_session.MallId() != m_runShop) {
                failure = kShopChangedMessage;
                sink->Message(failure);
                return;
            }
        }
    }
}

void LimitRaiser::Stop()
{
    m_loop.Stop();
}

bool LimitRaiser::StartRefresh(std::shared_ptr<LimitRaiserSink> sink)
{
    // A refresh is refused during a pass or another refresh, but is allowed while the loop waits
    // between passes.
    if (m_passRunning || m_refresh.Running())
        return false;
    m_refresh.Start(
        [this, sink = std::move(sink)](std::stop_token stop, std::uint64_t) { RefreshPlanTables(*sink, stop); });
    return true;
}

bool LimitRaiser::PassRunning() const
{
    return m_passRunning;
}

void LimitRaiser::Wait()
{
    // Join returns at once for a job that is not running, so Wait is usable after either job
    // alone.
    m_loop.Join();
    m_refresh.Join();
}

} // namespace shangque

#include "backend/LimitRaiser.h"

#include "backend/MerchantRequest.h"
#include "extract/JsonDoc.h"
#include "jobs/Delay.h"
#include "util/Money.h"
#include "web/PlatformSession.h"

#include <nlohmann/json.hpp>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Whole seconds; 0 when the text is not a whole number that fits.
int IntervalSeconds(const std::string& text)
{
    const std::string digits = Trimmed(text);
    if (!IsDigitId(digits) || digits.size() > 7)
        return 0;
    return std::stoi(digits);
}

// Flags a pass as running for its lifetime.
struct PassMark {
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
    m_loop.Stop();
    m_refresh.Stop();
    Wait();
}

RaiseSettings LimitRaiser::CheckInput(const RaiseInput& input)
{
    RaiseSettings settings;
    if (Trimmed(input.interval_text).empty() || Trimmed(input.amount_text).empty()) {
        settings.message = kMissingInputMessage;
        return settings;
    }
    if (!input.search && !input.scene) {
        settings.message = kNoKindMessage;
        return settings;
    }
    settings.interval_seconds = IntervalSeconds(input.interval_text);
    if (settings.interval_seconds < kMinimumInterval) {
        settings.interval_seconds = 0;
        settings.message = kIntervalTooShortMessage;
        return settings;
    }
    const RaiseSettings pass = CheckPassInput(input);
    settings.message = pass.message;
    settings.amount = pass.amount;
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
    const auto amount = ParseDecimalUnits(input.amount_text, kThousandths);
    if (!amount) {
        settings.message = kBadAmountMessage;
        return settings;
    }
    settings.amount = *amount;
    return settings;
}

std::optional<std::int64_t> LimitRaiser::NewLimit(std::int64_t amount, std::int64_t spend)
{
    if (amount < 0 || spend < 0 || amount > INT64_MAX - spend)
        return std::nullopt;
    return std::max(amount + spend, kMinimumLimit);
}

std::string LimitRaiser::LimitPath(PlanKind kind)
{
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

bool LimitRaiser::WriteKind(const PlanTable& table, std::int64_t amount, LimitRaiserSink& sink, std::stop_token stop,
    bool dryRun, RaisePass& pass)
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
        const auto spend = row.SpendUnits();
        const auto limit = spend ? NewLimit(amount, *spend) : std::nullopt;
        if (row.plan_id.empty() || !limit) {
            // Without an id or a spend to count from there is nothing right to write.
            result.status = PlanLimitResult::Status::Skipped;
            result.result = row.plan_id.empty() ? kBadIdText : kSkippedText;
            ++pass.skipped;
            pass.plans.push_back(result);
            sink.PlanDone(result);
            continue;
        }
        result.new_limit_yuan = FormatDecimalUnits(*limit, kThousandths);
        const std::string path = LimitPath(table.kind);
        const std::string body = LimitBody(row.plan_id, *limit);
        if (dryRun) {
            sink.WouldSend(path, body);
            result.status = PlanLimitResult::Status::DryRun;
            result.result = kDryRunText;
            pass.plans.push_back(result);
            sink.PlanDone(result);
            continue;
        }
        // A write once sent is waited for: its outcome is known whatever happens to the loop meanwhile.
        const MerchantAnswer answer = MerchantPost(m_session, path, body);
        const bool ok = answer.arrived && MerchantSucceeded(answer.text);
        if (ok) {
            result.status = PlanLimitResult::Status::Written;
            result.result = kWrittenText;
        } else {
            result.status = answer.arrived ? PlanLimitResult::Status::Refused : PlanLimitResult::Status::Failed;
            result.result = answer.arrived ? MerchantErrorText(answer.text) : answer.failure;
            if (result.result.empty())
                result.result = kFailedText;
        }
        pass.plans.push_back(result);
        sink.PlanDone(result);
        if (!ok) {
            pass.message = std::string(PlanKindName(table.kind)) + "："
                + (answer.arrived ? MerchantErrorText(answer.text) : result.result);
            return false;
        }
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
    PassMark mark(m_passRunning);
    sink.PassStarted();
    auto end = [&]() -> RaisePass {
        sink.PassEnded(pass);
        return pass;
    };
    const RaiseSettings settings = CheckPassInput(input);
    if (!settings.message.empty()) {
        pass.message = settings.message;
        return end();
    }
    // This pass's own snapshot of both tables: nothing is written unless both were read.
    PlanTableRead search = ReadPlanTable(m_session, PlanKind::Search, stop);
    PlanTableRead scene;
    if (search.ok && !stop.stop_requested())
        scene = ReadPlanTable(m_session, PlanKind::Scene, stop);
    if (stop.stop_requested()) {
        pass.stopped = true;
        return end();
    }
    if (!search.ok || !scene.ok) {
        pass.message = !search.ok ? search.message : scene.message;
        return end();
    }
    sink.TablesRead(search.table, scene.table);
    if (input.search && !WriteKind(search.table, settings.amount, sink, stop, dryRun, pass))
        return end();
    if (input.scene && !WriteKind(scene.table, settings.amount, sink, stop, dryRun, pass))
        return end();
    pass.ok = true;
    // The tables again, so that they show the new limits (only for display: a failure here ends nothing).
    if (!dryRun && !stop.stop_requested()) {
        PlanTableRead searchAfter = ReadPlanTable(m_session, PlanKind::Search, stop);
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
    if (m_loop.Running())
        return { StartOutcome::Busy, "上一轮加价正在结束，请稍候再开始" };
    const RaiseSettings settings = CheckInput(Input());
    if (!settings.message.empty())
        return { StartOutcome::Refused, settings.message };
    m_refresh.Stop(); // a manual refresh's late tables would only repeat the pass's own
    const int interval = settings.interval_seconds;
    m_loop.Start([this, sink = std::move(sink), interval](
                     std::stop_token stop, std::uint64_t) { RunLoop(sink, interval, stop); });
    return { StartOutcome::Started, {} };
}

void LimitRaiser::RunLoop(std::shared_ptr<LimitRaiserSink> sink, int interval, std::stop_token stop)
{
    struct Ended {
        LimitRaiserSink& sink;
        ~Ended() { sink.LoopEnded(); }
    } ended { *sink };
    while (!stop.stop_requested()) {
        // The boxes are read again at every pass: a changed amount counts from this pass, an amount that
        // no longer reads ends the run.
        const RaisePass pass = RaiseLimitsOnce(Input(), *sink, stop);
        if (pass.stopped || stop.stop_requested())
            return;
        if (!pass.ok) {
            if (!pass.message.empty())
                sink->Message(pass.message);
            return;
        }
        // The interval as the box reads now; one that is too short or unreadable keeps the last valid one.
        const int current = IntervalSeconds(Input().interval_text);
        if (current >= kMinimumInterval)
            interval = current;
        if (!Delay(std::chrono::seconds(interval), stop))
            return;
    }
}

void LimitRaiser::Stop()
{
    m_loop.Stop();
}

bool LimitRaiser::StartRefresh(std::shared_ptr<LimitRaiserSink> sink)
{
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
    m_loop.Join();
    m_refresh.Join();
}

} // namespace shangque

// "competitor", "competitor-sample" and "competitor-records": the competitor sales monitor without its tab.
// Look goods up as the grid shows them, list the ids of "idjl", take samples into "data.db" (once, or on
// watch at an interval and at the start of every day until a signal), and read a goods item's samples as the
// sales record window shows them (detail list, daily list, chart options) or delete them.
#include "CliArgs.h"
#include "CliNotify.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "extract/ChartOptions.h"
#include "jobs/Delay.h"
#include "jobs/WatchBackoff.h"
#include "monitor/CompetitorAlerts.h"
#include "monitor/CompetitorMonitor.h"
#include "monitor/RefusalPace.h"
#include "monitor/SalesRecords.h"
#include "notify/NotifyMessage.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <istream>
#include <iterator>
#include <ostream>
#include <stop_token>
#include <thread>
#include <unordered_set>

namespace {

using namespace shangque;

// Turns SIGINT, SIGTERM and SIGHUP into a stop request while it lives: the signals are blocked in this thread
// (and the threads it starts) and taken by a waiting thread of its own.
class SignalStop {
public:
    SignalStop()
    {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        sigaddset(&m_signals, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &m_signals, &m_previous);
        m_waiter = std::thread([this] {
            int signal = 0;
            sigwait(&m_signals, &signal);
            m_source.request_stop();
        });
    }
    ~SignalStop()
    {
        if (!m_source.stop_requested())
            pthread_kill(m_waiter.native_handle(), SIGTERM); // ends the wait; blocked, so it only wakes it
        m_waiter.join();
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    std::stop_token token() const { return m_source.get_token(); }

private:
    sigset_t m_signals {};
    sigset_t m_previous {};
    std::stop_source m_source;
    std::thread m_waiter;
};

// Goods ids from the arguments, or one a line from standard input when there are none; each once.
std::vector<std::string> GoodsIdsOf(CliContext& ctx, const std::vector<std::string>& positional)
{
    std::string text;
    if (positional.empty())
        text.assign(std::istreambuf_iterator<char>(ctx.in()), std::istreambuf_iterator<char>());
    else
        for (const std::string& id : positional)
            text += id + "\n";
    return CompetitorMonitor::PrepareQuery(text).ids;
}

// The goods ids of the arguments (or standard input), checked: 0, or the exit code with the reason printed
// when there are none or one is not all digits.
int ReadGoodsIds(CliContext& ctx, const std::vector<std::string>& positional, std::vector<std::string>& ids)
{
    ids = GoodsIdsOf(ctx, positional);
    if (ids.empty()) {
        ctx.Message(CompetitorMonitor::kEmptyQueryMessage);
        return 2;
    }
    for (const std::string& id : ids)
        if (!IsCompetitorGoodsId(id))
            return ctx.UsageError(std::string(CompetitorMonitor::kBadGoodsIdMessage) + ": \"" + id + "\"");
    return 0;
}

// Prints each stored sample as a row.
class SampleTable : public CompetitorRefreshSink {
public:
    explicit SampleTable(CliContext& ctx)
        : m_ctx(ctx)
        , m_table(ctx.out(), ctx.format(), { "时间", "销量", "宝贝id", "价格" })
    {
    }
    void SampleStored(const CompetitorSampleEvent& sample) override
    {
        m_table.AddRow({ sample.time, sample.sales, sample.goods_id, sample.price });
        m_ctx.out().flush();
        // a sample whose growth since the previous one reaches the threshold (only stored samples count)
        if (auto grown = GrowthOf(sample, m_growth))
            m_grown.push_back(std::move(*grown));
    }
    void Message(const std::string&) override { } // the summary says it once

    // With --notify: the growth threshold; 0 leaves alerts out.
    void SetGrowthThreshold(long long growth) { m_growth = growth; }
    std::vector<CompetitorGrowth> TakeGrown() { return std::exchange(m_grown, {}); }

private:
    CliContext& m_ctx;
    OutputTable m_table;
    long long m_growth = 0;
    std::vector<CompetitorGrowth> m_grown;
};

// Posts the refresh's growth alerts and prints the failures heard so far.
void NotifyGrowth(CliContext& ctx, CliNotify& notify, SampleTable& table)
{
    if (auto grown = table.TakeGrown(); !grown.empty())
        notify.Post(CompetitorGrowthMessage(grown));
    notify.ReportFailures(ctx);
}

// Reports how a refresh ended; true when it sampled every goods item. A goods item that could not be
// sampled is named with its reason in the health line ("最近采样 14:30，3个宝贝中2个成功，未采到：…").
bool ReportRefresh(CliContext& ctx, const RefreshSummary& summary)
{
    if (!summary.failure.empty()) {
        ctx.RunFailed({ summary.failure }, summary.detail);
        return false;
    }
    if (!summary.completed)
        ctx.Message(summary.HealthText());
    return summary.completed;
}

bool SameDate(const DateTime& a, const DateTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

} // namespace

SHANGQUE_CLI_COMMAND(RunCompetitor, "competitor",
    "look competitors' goods up as the tab \"对手监控\" shows them (ids as arguments or one a line on stdin); "
    "with --history look up every goods item of the monitored-goods file, as \"监控历史\" does",
    "competitor [--history] [GOODS...]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, {}, { "--history" }, error))
        return ctx.UsageError(error);
    CompetitorMonitor monitor;
    std::vector<std::string> ids;
    if (parsed.Has("--history")) {
        if (!parsed.positional().empty())
            return ctx.UsageError("--history takes no goods ids");
        ids = monitor.HistoryIds(); // none: the header only, as the tab shows an empty grid, and why
        if (ids.empty())
            ctx.Message("还没有监控过的宝贝");
    } else if (const int code = ReadGoodsIds(ctx, parsed.positional(), ids)) {
        return code;
    }
    OutputTable table(ctx.out(), ctx.format(), CompetitorRow::Captions());
    int failed = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const CompetitorRow row = monitor.LookupGoods(ids[i]);
        if (!row.looked_up) {
            ++failed;
            ctx.Message("宝贝id " + ids[i] + " 查询失败" + (row.failure.empty() ? "" : "：" + row.failure));
        }
        table.AddRow(row.Cells(static_cast<int>(i + 1)));
    }
    return failed ? 1 : 0;
}

SHANGQUE_CLI_COMMAND(RunCompetitorSample, "competitor-sample",
    "mark the goods as monitored and take one sample of each into the sample database; with --watch sample "
    "every --interval minutes (default 30) and at the start of every day until a signal",
    "competitor-sample [--watch [--interval MIN]] GOODS...")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--interval" }, { "--watch" }, error))
        return ctx.UsageError(error);
    if (parsed.Has("--interval") && !parsed.Has("--watch"))
        return ctx.UsageError("--interval needs --watch");
    const std::int64_t period = CompetitorMonitor::PeriodFromInterval(
        parsed.Value("--interval", std::to_string(CompetitorMonitor::kDefaultIntervalMinutes)));
    if (period == 0)
        return ctx.UsageError("--interval needs a number of minutes above 0 (decimals are rounded to milliseconds)");
    std::vector<std::string> ids;
    if (const int code = ReadGoodsIds(ctx, parsed.positional(), ids))
        return code;

    CliNotify notify;
    if (ctx.options().notify && !notify.Open(ctx))
        return 2;

    CompetitorMonitor monitor;
    const MonitorOutcome ensured = monitor.EnsureDatabase();
    if (!ensured.ok)
        return ctx.RunFailed({ ensured.message }, ensured.detail);
    for (const std::string& id : ids) {
        if (!monitor.RememberGoods(id, &error))
            return ctx.RunFailed({ CompetitorMonitor::kGoodsFileFailedMessage }, error);
    }
    SampleTable table(ctx);
    if (notify.IsOpen())
        table.SetGrowthThreshold(notify.settings().competitor_growth);
    if (!parsed.Has("--watch")) {
        const bool ok = ReportRefresh(ctx, monitor.RefreshSales(ids, table));
        NotifyGrowth(ctx, notify, table);
        return notify.Finish(ctx, ok ? 0 : 1);
    }

    SignalStop signals;
    const std::stop_token stop = signals.token();
    DateTime lastDate = LocalNow();
    auto nextSample = std::chrono::steady_clock::now();
    WatchBackoff backoff { std::chrono::milliseconds(period) };
    while (!stop.stop_requested()) {
        const DateTime now = LocalNow();
        const bool midnight = !SameDate(now, lastDate);
        lastDate = now;
        if (midnight || std::chrono::steady_clock::now() >= nextSample) {
            const RefreshSummary summary = monitor.RefreshSales(ids, table, stop);
            NotifyGrowth(ctx, notify, table);
            if (summary.stopped)
                break;
            ReportRefresh(ctx, summary);
            // refused by the platform: wait twice as long each time, up to an hour, and alert once
            const RefusalPace pace = PaceAfterPass(backoff, summary.refused, !summary.refused);
            const auto wait = pace.next;
            if (pace.refused) {
                ctx.Message(pace.note);
                if (pace.alert && notify.IsOpen()) {
                    notify.Post(CompetitorRefusedMessage(summary.refusal, pace.next_clock));
                    notify.ReportFailures(ctx);
                }
            }
            if (!midnight || summary.refused)
                nextSample = std::chrono::steady_clock::now() + wait;
        }
        Delay(std::chrono::seconds(1), stop);
    }
    return notify.Finish(ctx, 0);
}

SHANGQUE_CLI_COMMAND(RunCompetitorRecords, "competitor-records",
    "a monitored goods item's samples as the sales record window shows them: the detail list; with --daily the "
    "daily list; with --chart the chart's option text (JSON); with --delete removes its samples and its id from "
    "the monitored-goods file",
    "competitor-records --goods ID [--daily | --chart | --delete]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--goods" }, { "--daily", "--chart", "--delete" }, error))
        return ctx.UsageError(error);
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument \"" + parsed.positional().front() + "\"");
    const std::string goodsId = parsed.Value("--goods");
    if (!parsed.Has("--goods"))
        return ctx.UsageError("--goods is required");
    if (!IsCompetitorGoodsId(goodsId))
        return ctx.UsageError(std::string(CompetitorMonitor::kBadGoodsIdMessage) + ": \"" + goodsId + "\"");
    if (parsed.Has("--daily") + parsed.Has("--chart") + parsed.Has("--delete") > 1)
        return ctx.UsageError("give one of --daily, --chart and --delete");

    if (parsed.Has("--delete")) {
        CompetitorMonitor monitor;
        const MonitorOutcome deleted = monitor.DeleteGoodsRecords(goodsId);
        if (!deleted.ok)
            return ctx.RunFailed({ deleted.message }, deleted.detail);
        ctx.Message("删除成功。");
        return 0;
    }
    const SalesRecordLoad load = LoadSalesRecords(CompetitorMonitor::Paths::Default().database, goodsId);
    if (!load.ok)
        return ctx.RunFailed(load.messages, load.detail);
    if (parsed.Has("--chart")) {
        ctx.out() << BuildSalesChartOptions(ChartOptions::Document(), goodsId, load.samples) << '\n';
        return 0;
    }
    const bool daily = parsed.Has("--daily");
    OutputTable table(ctx.out(), ctx.format(), daily ? SalesDailyCaptions() : SalesDetailCaptions());
    for (const auto& row : daily ? SalesDailyRows(goodsId, load.samples) : SalesDetailRows(goodsId, load.samples))
        table.AddRow(row);
    return 0;
}

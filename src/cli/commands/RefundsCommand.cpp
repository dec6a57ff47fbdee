// "refunds": the after-sales watch of the tab "新退款提醒" for the shop of --cookies-file. One pass over
// every page of the last 30 days by default; --watch passes again every 2 minutes and prints only the new
// applications, until interrupted (exit 0) or the backend answers with an error (exit 1). Buyers' names and
// phones go to standard output only.
#include "CliArgs.h"
#include "CliNotify.h"
#include "CommandRegistry.h"
#include "MerchantCookies.h"
#include "OutputTable.h"
#include "StopSignals.h"
#include "jobs/Delay.h"
#include "monitor/AfterSalesWatcher.h"

#include <utility>

namespace {

using namespace shangque;

// The header goes out with the first row or at the end of a pass that read every page, so a failed run
// prints no table.
class RefundPrinter : public AfterSalesSink {
public:
    explicit RefundPrinter(const CliContext& ctx)
        : m_table(ctx.out(), ctx.format(), AfterSalesWatcher::Captions())
    {
    }
    void RowAdded(const RefundRow& row) override
    {
        m_table.AddRow(row.Cells());
        m_new.push_back(row);
    }
    // The pass's new applications, for the alert (only those never alerted go out, masked).
    std::vector<RefundRow> TakeNew() { return std::exchange(m_new, {}); }
    void PassFinished(const AfterSalesPassSummary& summary) override
    {
        if (summary.completed)
            m_table.Start();
    }

private:
    DeferredOutputTable m_table;
    std::vector<RefundRow> m_new;
};

bool IsDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

SHANGQUE_CLI_COMMAND(RunRefunds, "refunds",
    "list the refund applications of the last 30 days of the shop logged in with --cookies-file; --watch "
    "checks again every 2 minutes and prints only new applications until interrupted",
    "refunds [--watch]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, {}, { "--watch" }, error))
        return ctx.UsageError(error);
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument " + parsed.positional().front());
    if (ctx.options().cookies_file.empty())
        return ctx.UsageError("give --cookies-file FILE of a logged-in shop (see: login)");
    CliNotify notify;
    if (ctx.options().notify && !notify.Open(ctx))
        return 2;

    MerchantCookies login;
    if (!login.Load(ctx))
        return 1;
    StopSignals signals;
    if (!login.session().ReadShop(signals.token()).ok || !IsDigits(login.session().MallId())) {
        login.SaveIfRenewed(ctx);
        ctx.Message(AfterSalesWatcher::kNotLoggedInMessage);
        return 1;
    }

    AfterSalesWatcher watcher(login.shared_session());
    RefundPrinter printer(ctx);
    const bool watch = parsed.Has("--watch");
    WatchBackoff backoff(std::chrono::milliseconds(AfterSalesWatcher::kPeriodMs));
    int code = 0;
    for (;;) {
        const AfterSalesPassSummary summary = watcher.Poll(printer, signals.token());
        login.SaveIfRenewed(ctx);
        // one message per pass with the applications never alerted before (by this or an earlier run)
        notify.PostRefunds(ctx, printer.TakeNew());
        notify.ReportFailures(ctx);
        if (signals.token().stop_requested())
            break;
        if (!summary.completed) {
            ctx.Message(summary.message);
            if (summary.error_answer || !watch) {
                code = 1;
                break;
            }
        } else if (summary.capped) {
            ctx.Message(summary.message);
        }
        if (!watch)
            break;
        const auto next
            = notify.PaceAfterPass(ctx, backoff, summary.refused, summary.completed, "新退款提醒", summary.message);
        if (!Delay(next, signals.token()))
            break;
    }
    return notify.Finish(ctx, code);
}

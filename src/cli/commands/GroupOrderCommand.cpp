// "group-orders": the group-order watch of the tab "开团提醒". One cycle over the shop's goods by default,
// every interval with --watch until SIGINT/SIGTERM. The buyers' open orders are asked with the cookie text
// of --cookies-file when one is given (without it, as a window that is not logged in, they read
// "请登录拼多多"); renewed cookies are written back.
#include "CliArgs.h"
#include "CliNotify.h"
#include "CommandRegistry.h"
#include "MerchantCookies.h"
#include "OutputTable.h"
#include "StopSignals.h"
#include "jobs/Delay.h"
#include "monitor/GroupOrderWatcher.h"

#include <utility>

namespace {

using namespace shangque;

// Rows are printed as they come; the header goes out with the first row, or at the end of a cycle that
// read every goods item, so a failed run prints no table.
class RowPrinter : public GroupOrderSink {
public:
    explicit RowPrinter(const CliContext& ctx)
        : m_ctx(ctx)
        , m_table(ctx.out(), ctx.format(), GroupOrderWatcher::Captions())
    {
    }
    void RowAdded(const GroupOrderRow& row) override
    {
        m_table.AddRow(row.Cells());
        m_new.push_back(row);
    }
    // The cycle's group orders, for the alert (only those never alerted go out).
    std::vector<GroupOrderRow> TakeNew() { return std::exchange(m_new, {}); }
    void GoodsFailed(const std::string& goods_id, const std::string& reason) override
    {
        m_ctx.Message("宝贝" + goods_id + "的开团信息获取失败：" + reason);
    }
    void CycleFinished(const GroupOrderCycleSummary& summary) override
    {
        // a shop whose every goods item was read but had no group order prints its header; a cycle that
        // failed prints no table (rows already printed brought theirs)
        if (summary.completed && summary.failed_goods.empty())
            m_table.Start();
    }

private:
    const CliContext& m_ctx;
    DeferredOutputTable m_table;
    std::vector<GroupOrderRow> m_new;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunGroupOrders, "group-orders",
    "list the open group orders of a shop's goods, with the buyer's open order in the logged-in shop "
    "(--cookies-file); --watch repeats every --interval minutes (at least 3, default 5) until interrupted",
    "group-orders --shop ID [--watch [--interval MIN]]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--shop", "--interval" }, { "--watch" }, error))
        return ctx.UsageError(error);
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument " + parsed.positional().front());
    const bool watch = parsed.Has("--watch");
    if (parsed.Has("--interval") && !watch)
        return ctx.UsageError("--interval goes with --watch");
    const GroupOrderStart shop = GroupOrderWatcher::CheckShopId(parsed.Value("--shop"));
    if (!shop.ok) {
        ctx.Message(shop.message);
        return 2;
    }
    const GroupOrderStart interval = GroupOrderWatcher::CheckInterval(parsed.Value("--interval", "5"));
    if (!interval.ok) {
        ctx.Message(interval.message);
        return 2;
    }

    CliNotify notify;
    if (ctx.options().notify && !notify.Open(ctx))
        return 2;

    MerchantCookies login; // without a cookies file, as a window that is not logged in
    const bool loggedIn = !ctx.options().cookies_file.empty();
    if (loggedIn && !login.Load(ctx))
        return 1;

    StopSignals signals;
    const ShopName name = GroupOrderWatcher::FetchShopName(shop.shop_id, signals.token());
    if (name.ok)
        ctx.Message("当前店铺：" + name.name);
    else if (!signals.token().stop_requested())
        ctx.Message("店铺名称获取失败：" + name.error);

    GroupOrderWatcher watcher(login.shared_session());
    RowPrinter printer(ctx);
    WatchBackoff backoff(std::chrono::milliseconds(interval.period_ms));
    bool saidMore = false;
    int code = 0;
    for (;;) {
        const GroupOrderCycleSummary summary = watcher.RunCycle(shop.shop_id, printer, signals.token());
        notify.PostGroupOrders(ctx, printer.TakeNew());
        notify.ReportFailures(ctx);
        if (signals.token().stop_requested())
            break;
        if (summary.more_goods && !std::exchange(saidMore, true))
            ctx.Message(GroupOrderWatcher::kOnlyFirstGoodsMessage);
        if (!summary.listed || summary.refused) {
            ctx.Message(summary.error);
            if (summary.rejected || !watch) {
                code = 1;
                break;
            }
        } else if (!summary.failed_goods.empty() && !watch) {
            code = 1; // rows were printed, but some goods could not be asked
        }
        if (!watch)
            break;
        const auto next = notify.PaceAfterPass(
            ctx, backoff, summary.refused, summary.completed, "开团提醒（店铺 " + shop.shop_id + "）", summary.error);
        if (!Delay(next, signals.token()))
            break;
    }
    if (loggedIn)
        login.SaveIfRenewed(ctx);
    return notify.Finish(ctx, code);
}

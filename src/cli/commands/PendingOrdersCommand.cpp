// "pending-orders": the orders of the logged-in shop that wait for shipment, with their details, as the
// order tab lists them (without its tick column). A row is printed as each detail arrives.
#include "CommandRegistry.h"
#include "MerchantCookies.h"
#include "OutputTable.h"
#include "backend/PendingOrders.h"

namespace {

using namespace shangque;

class TableSink : public PendingOrdersSink {
public:
    TableSink(DeferredOutputTable& table, const CliContext& ctx)
        : m_table(table)
        , m_ctx(ctx)
    {
    }
    void RowAdded(const PendingOrderRow& row) override
    {
        const auto cells = row.Cells();
        m_table.AddRow({ cells.begin(), cells.end() });
    }
    void Message(const std::string& text) override { m_ctx.Message(text); }

private:
    DeferredOutputTable& m_table;
    const CliContext& m_ctx;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunPendingOrders, "pending-orders",
    "the shop's orders of the last 30 days that wait for shipment, with payment time, goods, amount, SKU, "
    "receiver and coupon (needs --cookies-file of a logged-in shop)",
    "pending-orders")
{
    if (!args.empty())
        return ctx.UsageError("pending-orders takes no arguments");
    MerchantCookies login;
    if (!login.Load(ctx, PendingOrders::kNotLoggedInMessage))
        return 1;

    const auto& captions = PendingOrderRow::Captions();
    // The header waits for the first row, so that a list the platform refused prints no empty table.
    DeferredOutputTable table(ctx.out(), ctx.format(), { captions.begin(), captions.end() });
    TableSink sink(table, ctx);
    PendingOrders orders(login.session());
    PendingOrdersInput input;
    input.logged_in = [] { return true; }; // the cookies file is the login; an expired one fails the list
    const PendingOrdersSummary summary = orders.FetchPendingOrders(input, sink);

    // Keep cookies the backend renewed for the next command.
    login.SaveIfRenewed(ctx);
    if (summary.Whole())
        table.Start(); // a shop without pending orders: the header alone
    // A run that read fewer orders than the platform counts, or an order whose detail could not be read,
    // is not a clean result for a script: the closing message said which.
    return summary.Whole() ? 0 : 1;
}

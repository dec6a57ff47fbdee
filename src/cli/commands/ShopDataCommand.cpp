// "shop-data": yesterday's traffic of the shop's 100 goods items with the most page views, as the tab
// "店铺数据" lists it.
#include "CommandRegistry.h"
#include "MerchantCookies.h"
#include "OutputTable.h"
#include "backend/ShopDailyData.h"

SHANGQUE_CLI_COMMAND(RunShopData, "shop-data",
    "yesterday's visitors, page views, paid orders and conversion rates of the shop's top 100 goods items "
    "(needs --cookies-file of a logged-in shop)",
    "shop-data")
{
    using namespace shangque;
    if (!args.empty())
        return ctx.UsageError("shop-data takes no arguments");
    MerchantCookies login;
    if (!login.Load(ctx, ShopDailyData::kNotLoggedInMessage))
        return 1;
    ShopDailyData data(login.session());
    const ShopDataRead read = data.ReadYesterdayData();
    login.SaveIfRenewed(ctx);
    if (!read.ok) {
        ctx.Message(read.message);
        return 1;
    }
    const auto& captions = GoodsTrafficRow::Captions();
    OutputTable table(ctx.out(), ctx.format(), { captions.begin(), captions.end() });
    for (const GoodsTrafficRow& row : read.rows) {
        const auto cells = row.Cells();
        table.AddRow({ cells.begin(), cells.end() });
    }
    ctx.Message(ShopDailyData::kDoneMessage);
    return 0;
}

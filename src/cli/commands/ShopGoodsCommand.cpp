// "shop-goods": the goods ids of any shop by its shop id, as the window "按店铺id取宝贝id" lists them (answer
// order, repeats kept, at most 500; standard error says "只显示前500个宝贝" when the shop has more). An answer
// that is not a listing (a captcha or "访问太频繁" answer, garbage, an error status) fails with exit 1.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "monitor/ShopGoods.h"

SHANGQUE_CLI_COMMAND(
    RunShopGoods, "shop-goods", "the goods ids of a shop (at most 500), one a row", "shop-goods --shop ID")
{
    using namespace shangque;
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--shop" }, {}, error))
        return ctx.UsageError(error);
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument \"" + parsed.positional().front() + "\"");
    const std::string shopId = TrimShopId(parsed.Value("--shop"));
    if (shopId.empty()) {
        ctx.Message("请先填店铺id");
        return 2;
    }
    if (!IsShopId(shopId)) { // it would go into the request's path: never sent
        ctx.Message(kShopRejectedMessage);
        return 2;
    }
    const ShopGoodsListing listing = ListShopGoods(shopId);
    if (listing.rejected)
        return ctx.RunFailed({ kShopRejectedMessage });
    if (!listing.ok)
        return ctx.RunFailed({ "查询失败" }, listing.error);
    OutputTable table(ctx.out(), ctx.format(), { "宝贝id" });
    for (const std::string& id : listing.goods_ids)
        table.AddRow({ id });
    if (listing.Truncated())
        ctx.Message(std::string(kShopGoodsTruncatedMessage) + "（店铺共" + std::to_string(listing.total) + "个）");
    return 0;
}

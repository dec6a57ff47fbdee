// "category-history": the category rank history of the data folder, as the window "类目排名-历史记录。"
// shows it: the goods ids that have one, a goods item's records in the window's columns, the trend
// chart's option text (the JSON the chart page embeds), or the removal of a goods item's history.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "chart/HistoryTrend.h"
#include "store/CategoryHistory.h"
#include "store/Database.h"

#include <algorithm>
#include <ostream>

namespace {

using namespace shangque;

} // namespace

SHANGQUE_CLI_COMMAND(RunCategoryHistory, "category-history",
    "the category rank history: goods ids with a history; with --goods its records; with "
    "--trend the trend chart's option text (JSON); with --delete removes the goods item's history",
    "category-history [--goods ID [--trend | --delete]]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--goods" }, { "--trend", "--delete" }, error))
        return ctx.UsageError(error);
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument \"" + parsed.positional().front() + "\"");
    const bool hasGoods = parsed.Has("--goods");
    const std::string goodsId = parsed.Value("--goods");
    if (hasGoods && !Database::IsAllDigits(goodsId))
        return ctx.UsageError("--goods needs a goods id of digits only");
    if ((parsed.Has("--trend") || parsed.Has("--delete")) && !hasGoods)
        return ctx.UsageError("--trend and --delete need --goods");
    if (parsed.Has("--trend") && parsed.Has("--delete"))
        return ctx.UsageError("give either --trend or --delete");

    CategoryHistory history;
    const HistoryResult opened = history.OpenCategoryHistory();
    if (!opened.ok)
        return ctx.RunFailed(opened.messages, opened.detail);

    if (!hasGoods) {
        OutputTable table(ctx.out(), ctx.format(), { "宝贝id" });
        for (const std::string& id : history.GoodsIds())
            table.AddRow({ id });
        return 0;
    }
    const auto ids = history.GoodsIds();
    if (std::find(ids.begin(), ids.end(), goodsId) == ids.end())
        return ctx.RunFailed({ "goods id " + goodsId + " has no category rank history" }, {});

    if (parsed.Has("--trend")) {
        const TrendResult trend = BuildCategoryTrend(history, goodsId);
        if (!trend.ok)
            return ctx.RunFailed(trend.messages, trend.detail);
        ctx.out() << trend.option_text << '\n';
        return 0;
    }
    if (parsed.Has("--delete")) {
        const HistoryResult deleted = history.DeleteGoods(goodsId);
        if (!deleted.ok)
            return ctx.RunFailed(deleted.messages, deleted.detail);
        ctx.Message("删除成功。");
        return 0;
    }
    OutputTable table(
        ctx.out(), ctx.format(), { "序号", "一级排名", "二级排名", "三级排名", "销量", "价格（元）", "查询时间" });
    int number = 0;
    for (const CategoryRecord& record : history.Records(goodsId))
        table.AddRow({ std::to_string(++number), record.rank1, record.rank2, record.rank3, record.sales, record.price,
            record.time });
    return 0;
}

// "category-history": the category rank history of the data folder, as the window "类目排名-历史记录。"
// shows it: the goods ids that have one, a goods item's records in the window's columns, the trend
// chart's option text (the JSON the chart page embeds), or the removal of a goods item's history.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "chart/HistoryTrend.h"
#include "store/CategoryHistory.h"
#include "store/Database.h"
#include "table/CsvFile.h"

#include <algorithm>
#include <ostream>

namespace {

using namespace shangque;

} // namespace

SHANGQUE_CLI_COMMAND(RunCategoryHistory, "category-history",
    "the category rank history: goods ids with a history; with --goods its records; with "
    "--trend the trend chart's option text (JSON); with --delete removes the goods item's history; with "
    "--export FILE.csv writes its whole history as a spreadsheet file (UTF-8 with BOM)",
    "category-history [--goods ID [--trend | --delete | --export FILE.csv]]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--goods", "--export" }, { "--trend", "--delete" }, error))
        return ctx.UsageError(error);
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument \"" + parsed.positional().front() + "\"");
    const bool hasGoods = parsed.Has("--goods");
    const std::string goodsId = parsed.Value("--goods");
    if (hasGoods && !Database::IsAllDigits(goodsId))
        return ctx.UsageError("--goods needs a goods id of digits only");
    if ((parsed.Has("--trend") || parsed.Has("--delete") || parsed.Has("--export")) && !hasGoods)
        return ctx.UsageError("--trend, --delete and --export need --goods");
    if (parsed.Has("--trend") + parsed.Has("--delete") + parsed.Has("--export") > 1)
        return ctx.UsageError("give only one of --trend, --delete and --export");
    if (parsed.Has("--export") && parsed.Value("--export").empty())
        return ctx.UsageError("--export needs a file name");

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
    if (parsed.Has("--export")) {
        std::vector<CsvRow> rows;
        for (CategoryRecord& record : history.Records(goodsId))
            rows.push_back({ std::move(record.rank1), std::move(record.rank2), std::move(record.rank3),
                std::move(record.sales), std::move(record.price), std::move(record.time) });
        std::string reason;
        if (!WriteCsvFile(parsed.Value("--export"), { "一级排名", "二级排名", "三级排名", "销量", "价格（元）", "查询时间" },
                rows, &reason))
            return ctx.RunFailed({ "导出失败：" + parsed.Value("--export") }, reason);
        ctx.Message("导出 " + std::to_string(rows.size()) + " 条记录到 " + parsed.Value("--export"));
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

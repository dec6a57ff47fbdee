// "category-history": the category rank history of the data folder, as the window "类目排名-历史记录。"
// shows it: the goods ids that have one, a goods item's records in the window's columns, the trend
// chart's option text (the JSON the chart page embeds), or the removal of a goods item's history.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "HistoryCommand.h"
#include "OutputTable.h"
#include "chart/HistoryTrend.h"
#include "store/CategoryHistory.h"
#include "table/CsvFile.h"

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
    if (const int code = CheckHistoryOptions(ctx, parsed, "--trend"))
        return code;
    const bool hasGoods = parsed.Has("--goods");
    const std::string goodsId = parsed.Value("--goods");

    CategoryHistory history;
    if (!ReportHistoryOpened(ctx, history.OpenCategoryHistory()))
        return 1;

    const std::vector<std::string> ids = history.GoodsIds();
    if (!hasGoods) {
        PrintHistoryGoods(ctx, ids);
        return 0;
    }
    if (!HasHistory(ctx, ids, goodsId, "category"))
        return 1;

    if (parsed.Has("--trend")) {
        const TrendResult trend = BuildCategoryTrend(history, goodsId);
        if (!trend.ok)
            return ctx.RunFailed(trend.messages, trend.detail);
        ctx.out() << trend.option_text << '\n';
        return 0;
    }
    if (parsed.Has("--export")) {
        return ExportHistory(ctx, parsed.Value("--export"), CategoryHistory::CsvCaptions(), history.CsvRows(goodsId));
    }
    if (parsed.Has("--delete"))
        return ReportHistoryDeleted(ctx, history.DeleteGoods(goodsId));
    OutputTable table(
        ctx.out(), ctx.format(), { "序号", "一级排名", "二级排名", "三级排名", "销量", "价格（元）", "查询时间" });
    int number = 0;
    for (const CategoryRecord& record : history.Records(goodsId))
        table.AddRow({ std::to_string(++number), record.rank1, record.rank2, record.rank3, record.sales, record.price,
            record.time });
    return 0;
}

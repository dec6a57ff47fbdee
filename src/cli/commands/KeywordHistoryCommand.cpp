// "keyword-history": the keyword rank history of the data folder, as the window "历史记录" shows it:
// the goods ids that have one, a goods item's keywords, the trend chart's option text of one keyword
// (the JSON the chart page embeds), or the removal of a goods item's history.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "HistoryCommand.h"
#include "OutputTable.h"
#include "chart/HistoryTrend.h"
#include "store/KeywordHistory.h"
#include "table/CsvFile.h"

#include <ostream>

namespace {

using namespace shangque;

} // namespace

SHANGQUE_CLI_COMMAND(RunKeywordHistory, "keyword-history",
    "the keyword rank history: goods ids with a history; with --goods its keywords; with "
    "--keyword the trend chart's option text (JSON); with --delete removes the goods item's history; with "
    "--export FILE.csv writes the goods item's whole history as a spreadsheet file (UTF-8 with BOM)",
    "keyword-history [--goods ID [--keyword KEYWORD | --delete | --export FILE.csv]]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--goods", "--keyword", "--export" }, { "--delete" }, error))
        return ctx.UsageError(error);
    if (const int code = CheckHistoryOptions(ctx, parsed, "--keyword"))
        return code;
    const bool hasGoods = parsed.Has("--goods");
    const std::string goodsId = parsed.Value("--goods");

    KeywordHistory history;
    if (!ReportHistoryOpened(ctx, history.OpenKeywordHistory()))
        return 1;

    const std::vector<std::string> ids = history.GoodsIds();
    if (!hasGoods) {
        PrintHistoryGoods(ctx, ids);
        return 0;
    }
    if (!HasHistory(ctx, ids, goodsId, "keyword"))
        return 1;

    if (parsed.Has("--keyword")) {
        const TrendResult trend = BuildKeywordTrend(history, parsed.Value("--keyword"), goodsId);
        if (!trend.ok)
            return ctx.RunFailed(trend.messages, trend.detail);
        ctx.out() << trend.option_text << '\n';
        return 0;
    }
    if (parsed.Has("--export")) {
        return ExportHistory(ctx, parsed.Value("--export"), KeywordHistory::CsvCaptions(), history.CsvRows(goodsId));
    }
    if (parsed.Has("--delete"))
        return ReportHistoryDeleted(ctx, history.DeleteGoods(goodsId));
    OutputTable table(ctx.out(), ctx.format(), { "序号", "关键词" });
    int number = 0;
    for (const std::string& keyword : history.Keywords(goodsId))
        table.AddRow({ std::to_string(++number), keyword });
    return 0;
}

// "keyword-history": the keyword rank history of the data folder, as the window "历史记录" shows it:
// the goods ids that have one, a goods item's keywords, the trend chart's option text of one keyword
// (the JSON the chart page embeds), or the removal of a goods item's history.
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "chart/HistoryTrend.h"
#include "store/Database.h"
#include "store/KeywordHistory.h"
#include "table/CsvFile.h"

#include <algorithm>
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
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument \"" + parsed.positional().front() + "\"");
    const bool hasGoods = parsed.Has("--goods");
    const std::string goodsId = parsed.Value("--goods");
    if (hasGoods && !Database::IsAllDigits(goodsId))
        return ctx.UsageError("--goods needs a goods id of digits only");
    if ((parsed.Has("--keyword") || parsed.Has("--delete") || parsed.Has("--export")) && !hasGoods)
        return ctx.UsageError("--keyword, --delete and --export need --goods");
    if (parsed.Has("--keyword") + parsed.Has("--delete") + parsed.Has("--export") > 1)
        return ctx.UsageError("give only one of --keyword, --delete and --export");
    if (parsed.Has("--export") && parsed.Value("--export").empty())
        return ctx.UsageError("--export needs a file name");

    KeywordHistory history;
    const HistoryResult opened = history.OpenKeywordHistory();
    if (!opened.ok)
        return ctx.RunFailed(opened.messages, opened.detail);
    for (const std::string& message : opened.messages)
        ctx.Message(message);

    if (!hasGoods) {
        OutputTable table(ctx.out(), ctx.format(), { "宝贝id" });
        for (const std::string& id : history.GoodsIds())
            table.AddRow({ id });
        return 0;
    }
    const auto ids = history.GoodsIds();
    if (std::find(ids.begin(), ids.end(), goodsId) == ids.end())
        return ctx.RunFailed({ "goods id " + goodsId + " has no keyword rank history" }, {});

    if (parsed.Has("--keyword")) {
        const TrendResult trend = BuildKeywordTrend(history, parsed.Value("--keyword"), goodsId);
        if (!trend.ok)
            return ctx.RunFailed(trend.messages, trend.detail);
        ctx.out() << trend.option_text << '\n';
        return 0;
    }
    if (parsed.Has("--export")) {
        std::vector<CsvRow> rows;
        for (KeywordRecord& record : history.AllRecords(goodsId))
            rows.push_back({ std::move(record.keyword), std::move(record.ranking), std::move(record.sales),
                std::move(record.price), std::move(record.time) });
        std::string reason;
        if (!WriteCsvFile(parsed.Value("--export"), { "关键词", "排名", "销量", "价格", "时间" }, rows, &reason))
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
    OutputTable table(ctx.out(), ctx.format(), { "序号", "关键词" });
    int number = 0;
    for (const std::string& keyword : history.Keywords(goodsId))
        table.AddRow({ std::to_string(++number), keyword });
    return 0;
}

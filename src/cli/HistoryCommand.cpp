/*
 * These are the steps the rank history commands share: checking the mix of options around a view,
 * reporting how opening, lookup, export and deletion went, and listing goods ids as a table. Each
 * one prints through ctx and returns a bool or an exit code for the command to pass on.
 */
#include "HistoryCommand.h"

#include "CliArgs.h"
#include "CliContext.h"
#include "OutputTable.h"
#include "store/Database.h"
#include "store/HistoryResult.h"

#include <algorithm>

namespace shangque {

int CheckHistoryOptions(const CliContext& ctx, const CliArgs& parsed, const std::string& view)
{
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument \"" + parsed.positional().front() + "\"");
    const bool hasGoods = parsed.Has("--goods");
    // This runs before the combination rules, so a goods id that is not all digits is reported
    // even when no view is given.
    if (hasGoods && !Database::IsAllDigits(parsed.Value("--goods")))
        return ctx.UsageError("--goods needs a goods id of digits only");
    if ((parsed.Has(view) || parsed.Has("--delete") || parsed.Has("--export")) && !hasGoods)
        return ctx.UsageError(view + ", --delete and --export need --goods");
    // Each bool counts as 0 or 1, so the sum is how many of the three were given; a view with
    // --export makes 2 and is refused.
    if (parsed.Has(view) + parsed.Has("--delete") + parsed.Has("--export") > 1)
        return ctx.UsageError("give only one of " + view + ", --delete and --export");
    if (parsed.Has("--export") && parsed.Value("--export").empty())
        return ctx.UsageError("--export needs a file name");
    return 0;
}

bool ReportHistoryOpened(const CliContext& ctx, const HistoryResult& opened)
{
    for (const std::string& message : opened.messages)
        ctx.Message(message);
    // The detail is printed only on failure, and an empty detail adds no blank line.
    if (!opened.ok && !opened.detail.empty())
        ctx.Message(opened.detail);
    return opened.ok;
}

void PrintHistoryGoods(const CliContext& ctx, const std::vector<std::string>& ids)
{
    OutputTable table(ctx.out(), ctx.format(), { "宝贝id" });
    for (const std::string& id : ids)
        table.AddRow({ id });
}

bool HasHistory(
    const CliContext& ctx, const std::vector<std::string>& ids, const std::string& goodsId, const std::string& kind)
{
    if (std::find(ids.begin(), ids.end(), goodsId) != ids.end())
        return true;
    ctx.Message("goods id " + goodsId + " has no " + kind + " rank history");
    return false;
}

int ExportHistory(const CliContext& ctx, const std::string& file, const std::vector<std::string>& captions,
    const std::vector<CsvRow>& rows)
{
    std::string reason;
    // On failure WriteCsvFile fills reason, and RunFailed prints it under the file's name.
    if (!WriteCsvFile(file, captions, rows, &reason))
        return ctx.RunFailed({ "导出失败：" + file }, reason);
    ctx.Message("导出 " + std::to_string(rows.size()) + " 条记录到 " + file);
    return 0;
}

int ReportHistoryDeleted(const CliContext& ctx, const HistoryResult& deleted)
{
    if (!deleted.ok)
        return ctx.RunFailed(deleted.messages, deleted.detail);
    ctx.Message("删除成功。");
    return 0;
}

} // namespace shangque

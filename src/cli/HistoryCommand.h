#pragma once
// The steps that the rank history commands share: keyword-history and category-history take the same
// options around a view of their own ([--goods ID [VIEW | --delete | --export FILE.csv]]) and answer them
// alike, and every command that opens a rank history (the two lookups too) reports the opening alike.
//
//   if (const int code = CheckHistoryOptions(ctx, parsed, "--trend")) return code;
//   CategoryHistory history;
//   if (!ReportHistoryOpened(ctx, history.OpenCategoryHistory())) return 1;
//   if (!HasHistory(ctx, history.GoodsIds(), goodsId, "category")) return 1;
#include "table/CsvFile.h"

#include <string>
#include <vector>

namespace shangque {

class CliArgs;
class CliContext;
struct HistoryResult;

// Checks the options around `view`: a digit goods id, which the view, --delete and --export need, at most
// one of those three, and a file name for --export. 0, or the usage error's exit code.
int CheckHistoryOptions(const CliContext& ctx, const CliArgs& parsed, const std::string& view);

// Prints what opening a history said, and when it failed the detail too; true when the history is open.
bool ReportHistoryOpened(const CliContext& ctx, const HistoryResult& opened);

// The goods ids that have a history, as a one-column table.
void PrintHistoryGoods(const CliContext& ctx, const std::vector<std::string>& ids);

// True when `goodsId` is among `ids`; otherwise says that it has no `kind` rank history.
bool HasHistory(
    const CliContext& ctx, const std::vector<std::string>& ids, const std::string& goodsId, const std::string& kind);

// Writes the rows as a spreadsheet file and says how many went where. 0, or 1 with the reason printed.
int ExportHistory(const CliContext& ctx, const std::string& file, const std::vector<std::string>& captions,
    const std::vector<CsvRow>& rows);

// Says how the removal of a goods item's history went; 0 or 1.
int ReportHistoryDeleted(const CliContext& ctx, const HistoryResult& deleted);

} // namespace shangque

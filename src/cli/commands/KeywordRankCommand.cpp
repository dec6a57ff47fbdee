// "keyword-rank": where a goods item stands in the keyword search results, as the tab "关键词排名" finds it.
// Writes the result list's rows as they arrive and stores every keyword's rank in the keyword rank
// history of the data folder, as the window does.
#include "CliArgs.h"
#include "CliNotify.h"
#include "CommandRegistry.h"
#include "HistoryCommand.h"
#include "LookupInput.h"
#include "OutputTable.h"
#include "ranking/GoodsSummary.h"
#include "ranking/KeywordRankFinder.h"
#include "notify/RankAlerts.h"
#include "store/KeywordHistory.h"
#include "util/Text.h"

namespace {

using namespace shangque;

// Adds each keyword-rank row to the table with a running number from 1 across all batches, and
// passes the finder's messages to the command's message output.
class TableSink : public KeywordRankSink {
public:
    TableSink(OutputTable& table, const CliContext& ctx) : m_table(table), m_ctx(ctx) {}

    void RowsAdded(std::vector<KeywordRankRow> rows) override
    {
        for (const KeywordRankRow& row : rows) {
            const auto cells = row.Cells(++m_number);
            m_table.AddRow({cells.begin(), cells.end()});
        }
    }
    void Message(const std::string& text) override { m_ctx.Message(text); }

private:
    OutputTable& m_table;
    const CliContext& m_ctx;
    int m_number = 0;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunKeywordRank, "keyword-rank",
                     "find the goods item's rank in the search results of each keyword and store it in the "
                     "keyword rank history (--all-items: list every item of the pages; --paid-only: only paid "
                     "ones besides the goods item); keywords as arguments, or one per line on standard input",
                     "keyword-rank --goods ID [--pages N] [--all-items] [--paid-only] KEYWORD...  (with --notify: an alert "
                     "when the goods item drops by rank_drop_places or falls off the pages)")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, {"--goods", "--pages"}, {"--all-items", "--paid-only"}, error))
        return ctx.UsageError(error);

    KeywordLookupInput input;
    input.goods_id = RemoveBlankLines(parsed.Value("--goods"));
    if (!IsGoodsId(input.goods_id))
        return ctx.UsageError("--goods needs a goods id of digits only");
    // --pages defaults to "1" and must parse as an integer from 0 to KeywordRankFinder::kMaxPages.
    // A non-number is refused in the same way as an out-of-range value.
    if (!CliArgs::ToInt(parsed.Value("--pages", "1"), input.pages) || input.pages < 0 ||
        input.pages > KeywordRankFinder::kMaxPages)
        return ctx.UsageError("--pages must be a number from 0 to 6 (不要超过6页)");
    input.paid_only = parsed.Has("--paid-only");
    // --paid-only switches on show_all too, so --paid-only alone behaves as --all-items
    // --paid-only.
    input.show_all = parsed.Has("--all-items") || input.paid_only; // the window couples the two boxes

    input.keywords = parsed.positional();
    // Standard input is read only when no keyword was given as an argument.
    if (input.keywords.empty())
        input.keywords = ReadInputLines(ctx);
    // A keyword counts only when it has a character other than space or tab. For example, input
    // made only of blank lines and "  \t" lines is a usage error.
    bool anyKeyword = false;
    for (const std::string& keyword : input.keywords)
        anyKeyword = anyKeyword || keyword.find_first_not_of(" \t") != std::string::npos;
    if (!anyKeyword)
        return ctx.UsageError("no keywords: give them as arguments or one per line on standard input");

    // The alert channels are opened only with the notify option. Failing to open them exits 2
    // before any lookup is made.
    CliNotify notify;
    if (ctx.options().notify && !notify.Open(ctx))
        return 2;

    // The history is opened before the lookup because the finder is built on it and stores each
    // keyword's rank there. A history that cannot be opened exits 1.
    KeywordHistory history;
    if (!ReportHistoryOpened(ctx, history.OpenKeywordHistory()))
        return 1;

    const auto& captions = KeywordRankRow::Captions();
    OutputTable table(ctx.out(), ctx.format(), {captions.begin(), captions.end()});
    TableSink sink(table, ctx);
    KeywordFinderGate gate;
    KeywordRankFinder finder(gate, history);
    const KeywordLookupSummary summary = finder.RunKeywordRankLookup(input, sink);
    // a drop found before a failure still goes out; a failed check itself never alerts
    if (const auto drops = RankDrops(KeywordRankMoves(input.goods_id, summary), notify.settings().rank_drop_places);
        !drops.empty())
        notify.Post(RankDropMessage(drops));
    if (!summary.completed)
        return notify.Finish(ctx, 1);
    // A run that completed but had keywords whose search pages never arrived still exits 1 and
    // says how many.
    if (const int failed = summary.FailedChecks(); failed > 0) {
        ctx.Message(std::to_string(failed) + " keyword(s) could not be checked: the search pages did not arrive");
        return notify.Finish(ctx, 1);
    }
    ctx.Message(KeywordRankFinder::kDoneMessage);
    return notify.Finish(ctx, 0);
}

// "categories" and "category-rank": the category boxes and the lookup of the tab "类目排名". The lookup
// writes the grid's rows ("主图" holds the picture address) and stores each goods id's ranks in the category
// rank history of the data folder, as the window does.
#include "CategoryLevelOptions.h"
#include "CliArgs.h"
#include "CliNotify.h"
#include "CommandRegistry.h"
#include "HistoryCommand.h"
#include "LookupInput.h"
#include "OutputTable.h"
#include "notify/RankAlerts.h"
#include "ranking/CategoryRankFinder.h"
#include "ranking/GoodsSummary.h"
#include "store/CategoryHistory.h"
#include "util/Text.h"

#include <map>

namespace {

using namespace shangque;

// Accepts 1 to 15 decimal digits, which keeps std::stoll within range. On rejection, id is left
// unchanged.
bool ParseId(const std::string& text, long long& id)
{
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = std::stoll(text);
    return true;
}

// Rows are printed once they are complete: at the end of each goods id, and at the end of a listing.
class GridTableSink : public CategoryRankSink {
public:
    GridTableSink(OutputTable& table, const CliContext& ctx)
        : m_table(table)
        , m_ctx(ctx)
    {
    }

    // Buffers the row by key and replaces any earlier row with the same key.
    void RowAdded(int key, const CategoryRankRow& row) override { m_rows[key] = row; }
    // operator[] creates a default row if a rank arrives for a key that has no row yet.
    void RankSet(int key, int level, int position, int paidCount) override
    {
        m_rows[key].SetRank(level, position, paidCount);
    }
    // Levels 1 to 3 map to ranks[0] to ranks[2]. The failure text takes the place of that level's
    // position.
    void RankFailed(int key, int level) override { m_rows[key].ranks[level - 1] = CategoryRankFinder::kFailedText; }
    void Message(const std::string& text, const std::string&) override { m_ctx.Message(text); }
    // Copies the goods item's change onto every buffered row with its id. It then flushes all
    // buffered rows, so a goods item's rows are printed once all of its levels are known.
    void GoodsDone(const CategoryGoodsResult& result) override
    {
        for (auto& [key, row] : m_rows)
            if (row.goods_id == result.goods_id)
                row.change = result.change;
        Flush();
        // Sticky: one goods item that was not stored makes StoreFailed true for the rest of the
        // run.
        m_storeFailed = m_storeFailed || !result.stored;
    }
    // Prints whatever is still buffered, such as the rows of an --all-items listing, which has no
    // GoodsDone.
    void Finished(const CategoryLookupSummary&) override { Flush(); }

    bool StoreFailed() const { return m_storeFailed; }

private:
    void Flush()
    {
        // std::map iterates in ascending key order, so rows print sorted by key. Numbering
        // continues across flushes.
        for (const auto& [key, row] : m_rows) {
            const auto cells = row.Cells(++m_number);
            m_table.AddRow({ cells.begin(), cells.end() });
        }
        // Clearing stops the next flush from printing these rows again.
        m_rows.clear();
    }

    OutputTable& m_table;
    const CliContext& m_ctx;
    std::map<int, CategoryRankRow> m_rows;
    int m_number = 0;
    bool m_storeFailed = false;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunCategories, "categories",
    "list the level-1 categories, or the categories of level 2 or 3 under a parent category id",
    "categories [--level 1|2|3] [--parent ID]")
{
    int level = 1;
    long long parent = -1;
    // A nonzero return is an exit code, and the problem has already been reported.
    if (const int code = ParseCategoryLevel(ctx, args, ParseId, level, parent))
        return code;

    const std::vector<CategoryItem> items
        = level == 1 ? CategoryRankFinder::LoadTopCategories() : CategoryRankFinder::LoadSubCategories(level, parent);
    if (items.empty()) {
        ctx.Message("no categories: the request failed or its answer named none");
        return 1;
    }
    OutputTable table(ctx.out(), ctx.format(), { "名称", "id" });
    for (const CategoryItem& item : items)
        table.AddRow({ item.name, std::to_string(item.id) });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunCategoryRank, "category-rank",
    "find each goods item's position in the listings of the chosen category levels (3000 places "
    "deep) and store it in the category rank history; --all-items lists every item of the deepest "
    "chosen level (500 places), --paid-only only its paid items; goods ids as arguments or one per "
    "line on standard input",
    "category-rank --cat1 ID [--cat2 ID] [--cat3 ID] [--all-items] [--paid-only] [GOODS...]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--cat1", "--cat2", "--cat3" }, { "--all-items", "--paid-only" }, error))
        return ctx.UsageError(error);
    CategoryLookupInput input;
    bool anyLevel = false;
    for (int level = 1; level <= 3; ++level) {
        const std::string name = "--cat" + std::to_string(level);
        if (!parsed.Has(name))
            continue;
        // --catN fills category_ids[N-1]. Levels not given keep the input's default value.
        if (!ParseId(parsed.Value(name), input.category_ids[level - 1]))
            return ctx.UsageError(name + " needs a category id of digits (see: categories)");
        anyLevel = true;
    }
    if (!anyLevel)
        return ctx.UsageError("choose at least one category level with --cat1, --cat2 or --cat3");
    input.paid_only = parsed.Has("--paid-only");
    // --paid-only implies listing mode even without --all-items.
    input.list_all = parsed.Has("--all-items") || input.paid_only;

    input.goods_ids = parsed.positional();
    if (input.goods_ids.empty() && !input.list_all) {
        input.goods_ids = ReadInputLines(ctx);
    }
    std::string bad;
    if (!input.list_all && !CleanGoodsIdLines(input.goods_ids, &bad))
        return ctx.UsageError(std::string(CategoryRankFinder::kBadGoodsIdMessage) + ": \"" + bad + "\"");
    if (input.goods_ids.empty() && !input.list_all)
        return ctx.UsageError(std::string(CategoryRankFinder::kMissingGoodsMessage)
            + ": give goods ids as arguments or one per line on standard input");
    ApplyBundleSetting();
    CliNotify notify;
    // Notifications are opened only for goods-id lookups. If opening fails, the exit code is 2.
    if (ctx.options().notify && !input.list_all && !notify.Open(ctx))
        return 2;

    CategoryHistory history;
    // The history is opened only for goods-id lookups. A listing run passes it to the finder
    // unopened.
    if (!input.list_all && !ReportHistoryOpened(ctx, history.OpenCategoryHistory()))
        return 1;

    const auto& captions = CategoryRankRow::Captions();
    OutputTable table(ctx.out(), ctx.format(), { captions.begin(), captions.end() });
    GridTableSink sink(table, ctx);
    CategoryRankFinder finder(history);
    const CategoryLookupSummary summary = finder.RunCategoryLookup(input, sink);
    if (!summary.failed_goods.empty())
        ctx.Message("goods id(s) that could not be checked (the listing pages did not arrive; nothing stored): "
            + JoinText(summary.failed_goods, ", "));
    // Rank moves for the chosen category ids are compared with the configured drop threshold. All
    // drops go out together in one message.
    if (const auto drops
        = RankDrops(CategoryRankMoves(input.category_ids, summary), notify.settings().rank_drop_places);
        !drops.empty())
        notify.Post(RankDropMessage(drops));
    // A store failure counts as a failed run even when every lookup completed. Finish receives the
    // exit code.
    if (!summary.completed || sink.StoreFailed() || summary.AnyFailed())
        return notify.Finish(ctx, 1);
    return notify.Finish(ctx, 0);
}

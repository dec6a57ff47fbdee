// "shop-categories" and "hot-words": the category boxes and the query of the tab "数据化选词", with the
// merchant login of --cookies-file. Rows are numbered from 1 as the list numbers them.
#include "CategoryLevelOptions.h"
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "MerchantCookies.h"
#include "OutputTable.h"
#include "backend/HotWordFinder.h"
#include "backend/MerchantRequest.h"

#include <istream>
#include <iterator>

namespace {

using namespace shangque;

// Accepts only text that passes IsDigitId and has at most 18 characters, so std::stoll cannot
// overflow: 18 nines is below the largest long long. Zero is refused after parsing, so "0" or
// "000" writes 0 into id and returns false.
bool ParseCategoryId(const std::string& text, long long& id)
{
    if (!IsDigitId(text) || text.size() > 18)
        return false;
    id = std::stoll(text);
    return id > 0;
}

// Turns the finder's batches of hot-word rows into table rows, with a number column that keeps
// counting across batches.
class HotWordTable : public HotWordSink {
public:
    explicit HotWordTable(OutputTable& table)
        : m_table(table)
    {
    }
    void RowsAdded(std::vector<HotWordRow> rows) override
    {
        for (const HotWordRow& row : rows)
            m_table.AddRow({ std::to_string(++m_number), row.word, row.heat, row.richness, row.quality });
    }

private:
    OutputTable& m_table;
    // The counter is pre-incremented, so the first row is 1, and it carries over between RowsAdded
    // calls: batches of 3 and 2 rows are numbered 1 to 5.
    int m_number = 0;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunShopCategories, "shop-categories",
    "the shop's goods categories of the merchant backend: level 1, or level 2 or 3 under a parent id",
    "shop-categories [--level 1|2|3] [--parent ID]")
{
    int level = 1;
    long long parent = 0;
    // ParseCategoryLevel sets level and parent from the arguments. A nonzero result is the exit
    // code and is returned unchanged.
    if (const int code = ParseCategoryLevel(ctx, args, ParseCategoryId, level, parent))
        return code;

    MerchantCookies login;
    if (!login.Load(ctx))
        return 1;
    // Only a level 2 or 3 lookup reads the shop before loading. A failure at either step ends the
    // command with 1.
    if (level > 1 && !login.ReadShop(ctx))
        return 1;
    const ShopCategoryList list = level == 1 ? HotWordFinder::LoadShopCategories(login.session())
                                             : HotWordFinder::LoadShopSubCategories(login.session(), level, parent);
    // The cookies are saved before list.ok is checked, so cookies the backend renewed are kept
    // even when the category read failed.
    login.SaveIfRenewed(ctx);
    if (!list.ok) {
        ctx.Message(std::string(HotWordFinder::kFailedMessage) + "：分类读取失败（无数据时重新登录拼多多）");
        if (!list.failure.empty())
            ctx.Message(list.failure);
        return 1;
    }
    OutputTable table(ctx.out(), ctx.format(), { "名称", "id" });
    for (const ShopCategory& item : list.items)
        table.AddRow({ item.name, std::to_string(item.id) });
    return 0;
}

SHANGQUE_CLI_COMMAND(RunHotWords, "hot-words",
    "the search words of a category ranked by heat, one query per attribute word (an empty argument is "
    "the query without a word); words as arguments or, with --stdin, one per line on standard input",
    "hot-words [--cat1 ID] [--cat2 ID] [--cat3 ID] [--days 7|1] [--stdin] [WORD...]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--cat1", "--cat2", "--cat3", "--days" }, { "--stdin" }, error))
        return ctx.UsageError(error);
    HotWordQuery query;
    // Each level needs the one above it. For example, --cat2 without --cat1 finds category_ids[0]
    // empty and is a usage error, and --cat3 needs --cat2 in the same way.
    for (int level = 1; level <= 3; ++level) {
        const std::string name = "--cat" + std::to_string(level);
        if (!parsed.Has(name))
            continue;
        long long id = 0;
        if (!ParseCategoryId(parsed.Value(name), id))
            return ctx.UsageError(name + " needs a category id of digits (see: shop-categories)");
        if (level > 1 && query.category_ids[level - 2].empty())
            return ctx.UsageError(name + " goes with --cat" + std::to_string(level - 1));
        // The id is stored as the number reprinted by std::to_string, not as the raw argument
        // text.
        query.category_ids[level - 1] = std::to_string(id);
    }
    // Only the exact texts "7" and "1" pass, and "7" is used when --days is absent.
    const std::string days = parsed.Value("--days", "7");
    if (days != "7" && days != "1")
        return ctx.UsageError("--days must be 7 or 1");
    query.days = days == "1" ? 1 : 7;
    if (parsed.Has("--stdin")) {
        if (!parsed.positional().empty())
            return ctx.UsageError("give the words as arguments or with --stdin, not both");
        // Reads standard input to its end in one string, which SplitWords then splits into the
        // word list.
        const std::string text { std::istreambuf_iterator<char>(ctx.in()), std::istreambuf_iterator<char>() };
        query.words = HotWordFinder::SplitWords(text);
    } else {
        query.words = parsed.positional();
    }
    // Empty words are allowed, each meaning the query without a word. The query still needs either
    // a level 1 category or at least one word that is not empty, otherwise it exits 2.
    bool anyWord = false;
    for (const std::string& word : query.words)
        anyWord = anyWord || !word.empty();
    if (query.category_ids[0].empty() && !anyWord) {
        ctx.Message(HotWordFinder::kMissingInputMessage);
        return 2;
    }

    MerchantCookies login;
    if (!login.Load(ctx))
        return 1;
    const auto& captions = HotWordFinder::Captions();
    OutputTable table(ctx.out(), ctx.format(), { captions.begin(), captions.end() });
    HotWordTable sink(table);
    const HotWordSummary summary = HotWordFinder::QueryHotWords(login.session(), query, sink);
    // Cookies are saved after the query whether or not it completed. The exit code is 0 only when
    // summary.completed is set.
    login.SaveIfRenewed(ctx);
    ctx.Message(summary.message);
    return summary.completed ? 0 : 1;
}

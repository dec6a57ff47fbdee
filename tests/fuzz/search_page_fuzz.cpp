// Fuzz target: the keyword rank finder's reading of search pages, goods summaries and title-word answers.
// A search page's lists must stay usable by index whatever the text holds: the paid flags never exceed
// the items of the page's JSON, every row names the keyword, and only the goods item's rows carry a rank.
#include "ranking/GoodsSummary.h"
#include "ranking/KeywordRankFinder.h"
#include "ranking/TitleWordSplitter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool json = false;
    const SearchItem items = KeywordRankFinder::ParseSearchPage(text, &json);
    if (!json && !items.paid.empty())
        std::abort();
    const std::string goodsId = items.goods_ids.empty() ? "1" : items.goods_ids.front();
    for (const bool paidOnly : {false, true}) {
        RankCounters counters;
        std::vector<KeywordRankRow> rows;
        std::string slot;
        KeywordRankFinder::MatchSearchItems(items, {goodsId, "kw", true, paidOnly}, counters, &rows, &slot);
        if (counters.position != static_cast<int>(items.Count()) || counters.paid > counters.position)
            std::abort();
        for (const KeywordRankRow& row : rows)
            if (row.keyword != "kw" || (!row.rank.empty() && row.goods_id != goodsId))
                std::abort();
    }
    GoodsSummary::FromText(text).PriceYuan();
    CentsToYuanText(text.substr(0, 40));
    TitleWordSplitter::WordsToKeywordText(text);
    TitleWordSplitter::GoodsNameOf(text);
    return 0;
}

#pragma once
// The data of the keyword rank finder: what one search result page holds (SearchItem), one row of the
// result list (KeywordRankRow) and the counters kept per keyword while its pages are matched.
//
//   SearchItem page = KeywordRankFinder::ParseSearchPage(body);
//   RankCounters counters;                              // fresh for every keyword
//   KeywordRankFinder::MatchSearchItems(page, options, counters, rows);
//   rows[0].Cells(1)                                    // the eight cells, "序号" = 1
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace shangque {

// One search result page as five lists aligned by index. A value missing at an index reads as empty
// (a missing paid flag as not paid).
struct SearchItem {
    std::vector<std::string> goods_ids;
    std::vector<std::string> names;
    std::vector<std::string> prices; // hundredths of a yuan, digits
    std::vector<std::string> sales;  // digits
    std::vector<bool> paid;

    std::size_t Count() const { return goods_ids.size(); }
    const std::string& Name(std::size_t i) const { return At(names, i); }
    const std::string& Price(std::size_t i) const { return At(prices, i); }
    const std::string& Sales(std::size_t i) const { return At(sales, i); }
    bool Paid(std::size_t i) const { return i < paid.size() && paid[i]; }

private:
    static const std::string& At(const std::vector<std::string>& list, std::size_t i);
};

// Per keyword: items seen so far on its pages, paid items seen so far, and whether the goods item was hit.
struct RankCounters {
    int position = 0;
    int paid = 0;
    bool found = false;
};

// One row of the result list. "序号" is the row's place in the list and is given when the row is shown.
struct KeywordRankRow {
    std::string keyword;
    std::string goods_id;
    std::string title;
    std::string price;     // yuan, shortest decimal form
    std::string sales;
    std::string rank;      // position, "未找到排名", "查询失败" or empty for a listed other item
    std::string change;    // "变化" against the previous stored record (RankChange.h); empty for other items
    std::string paid_slot; // "7 [2]" for the second paid item; empty for a natural item

    static constexpr std::size_t kColumnCount = 9;
    // "序号", "关键字", "宝贝id", "宝贝标题", "团购价", "销量", "排名", "变化", "排名[推广位]"
    static const std::array<std::string, kColumnCount>& Captions();
    std::array<std::string, kColumnCount> Cells(int number) const;
};

} // namespace shangque

#pragma once
// The data of the category rank finder: a category of a drop-down box (CategoryItem), one listing page as
// read (CategoryListing, six lists aligned by index) and one row of the result grid (CategoryRankRow).
//
//   CategoryListing page = CategoryRankFinder::ParseListingPage(text);
//   page.Count(), page.Name(i), page.Paid(i)
//   CategoryRankRow row; row.SetRank(1, 150, 0);     // level 1, position 150, not paid
//   row.Cells(1)                                     // the ten cells of the grid, "序号" = 1
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace shangque {

// One item of a category (or activity channel) box: the name shown and the id it carries.
struct CategoryItem {
    std::string name;
    long long id = -1;

    bool operator==(const CategoryItem&) const = default;
};

// One listing page. A value missing at an index reads as empty (a missing item block as not paid).
struct CategoryListing {
    std::vector<std::string> goods_ids;
    std::vector<std::string> names;
    std::vector<std::string> sales;
    std::vector<std::string> pictures;
    std::vector<std::string> prices; // hundredths of a yuan
    std::vector<std::string> blocks; // the item's text from "goods_id" to "url", for the paid test

    std::size_t Count() const { return goods_ids.size(); }
    const std::string& Name(std::size_t i) const { return At(names, i); }
    const std::string& Sales(std::size_t i) const { return At(sales, i); }
    const std::string& Picture(std::size_t i) const { return At(pictures, i); }
    const std::string& Price(std::size_t i) const { return At(prices, i); }
    // The item block holds the text "ad" with its quotes.
    bool Paid(std::size_t i) const;

private:
    static const std::string& At(const std::vector<std::string>& list, std::size_t i);
};

// One data row of the grid. The page numbers its rows ("序号"); the picture is fetched by the page.
struct CategoryRankRow {
    std::string picture_url; // backslashes removed
    std::string goods_id;
    std::string title; // backslashes removed
    std::string price; // yuan, shortest decimal form
    std::string sales;
    std::string paid_slot; // "推广位": the paid counter of the level of a paid hit (blue)
    std::array<std::string, 3> ranks; // "一级排名", "二级排名", "三级排名"
    std::array<bool, 3> paid {}; // the rank of that level is a paid hit (red)
    std::string change; // "变化" against the goods item's previous stored record (RankChange.h)

    static constexpr std::size_t kColumnCount = 11;
    static constexpr int kPictureColumn = 1;
    static constexpr int kPaidSlotColumn = 6;
    static constexpr int kFirstRankColumn = 7;
    static constexpr int kChangeColumn = 10;
    // "序号", "主图", "宝贝id", "标题", "团购价", "销量", "推广位", "一级排名", "二级排名", "三级排名", "变化"
    static const std::array<std::string, kColumnCount>& Captions();
    // The cells in column order; "主图" holds the picture address.
    std::array<std::string, kColumnCount> Cells(int number) const;

    // Writes a level's rank (level 1 to 3); a paid count above 0 marks a paid hit and fills "推广位".
    void SetRank(int level, int position, int paidCount);
};

// The text with every backslash removed.
std::string WithoutBackslashes(std::string text);

} // namespace shangque

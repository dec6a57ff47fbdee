// Reading one search page's text and counting its items, without any request.
#include "ranking/GoodsSummary.h"
#include "ranking/KeywordRankFinder.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

// Each case gives a page text and what reading it must give. The ids come from the whole text,
// even when it is not JSON. There is one paid flag for every element of the root's "items" array,
// whether or not it holds an id, and no flags at all when the text is not JSON or "items" is not
// an array. The case with a nested "ad" id equal to its own goods id shows that a run of equal ids
// counts once.
TEST(SearchPage, ReadsListsAndPaidFlags)
{
    struct Case {
        const char* text;
        std::vector<std::string> ids;
        std::vector<bool> paid;
        bool json;
    };
    const Case cases[] = {
        // a run of the same id counts once, a later repeat counts again
        {R"({"items":[{"goods_id":11},{"goods_id":11},{"goods_id":22},{"goods_id":11}]})",
         {"11", "22", "11"}, {false, false, false, false}, true},
        // "ad": an object, a number and a non-empty text mark a paid item; null, "" and no member do not
        {R"({"items":[{"goods_id":1,"ad":{"goods_id":1}},{"goods_id":2,"ad":null},{"goods_id":3,"ad":""},)"
         R"({"goods_id":4,"ad":7},{"goods_id":5,"ad":"x"},{"goods_id":6}]})",
         {"1", "2", "3", "4", "5", "6"}, {true, false, false, true, true, false}, true},
        // not JSON: the ids are still found, no item is paid
        {R"(<html>{"goods_id":9,"ad":{}}</html>)", {"9"}, {}, false},
        {"", {}, {}, false},
        {"null", {}, {}, false},
        // only the elements of the root's "items" array are items; a nested "ad" belongs to its own member
        {R"({"items":[1,{"ad":{"items":[{"ad":1}]}},{"x":{"ad":1}},{"ad":false}]})", {}, {false, true, false, true},
         true},
        {R"({"items":{"goods_id":1,"ad":1}})", {"1"}, {}, true},
        {R"([{"items":[{"ad":1}]}])", {}, {}, true},
        {R"({"items":[{"ad":1}],"more":1)", {}, {}, false},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected verdict, so a parse that never writes it
        // fails the check.
        bool json = !c.json;
        const SearchItem items = KeywordRankFinder::ParseSearchPage(c.text, &json);
        EXPECT_EQ(items.goods_ids, c.ids) << c.text;
        EXPECT_EQ(items.paid, c.paid) << c.text;
        EXPECT_EQ(json, c.json) << c.text;
    }
}

// "normal_price" and "sales_tip" do not land in the price and sales lists. An empty name still
// takes its slot, so the lists stay aligned with the item index.
TEST(SearchPage, ReadsNamesPricesAndSalesByIndex)
{
    const SearchItem items = KeywordRankFinder::ParseSearchPage(
        R"({"items":[{"goods_id":5,"goods_name":"红色 女鞋","price":1290,"normal_price":1590,"sales":17,)"
        R"("sales_tip":"已拼17件"},{"goods_id":6,"goods_name":"","price":5,"sales":0}]})");
    EXPECT_EQ(items.names, (std::vector<std::string>{"红色 女鞋", ""}));
    EXPECT_EQ(items.prices, (std::vector<std::string>{"1290", "5"}));
    EXPECT_EQ(items.sales, (std::vector<std::string>{"17", "0"}));
    // An index past the end of the lists reads as empty and unpaid rather than failing.
    EXPECT_EQ(items.Name(7), ""); // missing at an index: empty
    EXPECT_FALSE(items.Paid(7));
}

// Builds a page with the given ids and paid flags. Each item is named "n" plus its id, with price
// "1500" in cents (shown as "15") and sales "3".
SearchItem Page(std::vector<std::string> ids, std::vector<bool> paid)
{
    SearchItem items;
    items.goods_ids = std::move(ids);
    items.paid = std::move(paid);
    for (std::size_t i = 0; i < items.goods_ids.size(); ++i) {
        items.names.push_back("n" + items.goods_ids[i]);
        items.prices.push_back("1500");
        items.sales.push_back("3");
    }
    return items;
}

// The counters carry over from page to page. After the first page the position is 3 and the paid
// count is 2, with no rows because "7" is absent. On the second page, item "4" makes the paid
// count 3. The paid "7" at position 5 is the fourth paid item, so its slot is "19 [4]". The
// natural "7" at position 6 has no slot.
TEST(SearchPage, PositionsAndPaidCountersContinueOverPages)
{
    // The fields are the goods id, the keyword, show-all and paid-only, as the display-box test
    // passes them.
    const MatchOptions options{"7", "kw", false, false};
    RankCounters counters;
    std::vector<KeywordRankRow> rows;
    KeywordRankFinder::MatchSearchItems(Page({"1", "2", "3"}, {true, false, true}), options, counters, &rows);
    EXPECT_TRUE(rows.empty());
    KeywordRankFinder::MatchSearchItems(Page({"4", "7", "7"}, {true, true, false}), options, counters, &rows);
    ASSERT_EQ(rows.size(), 2u); // the goods item at each occurrence
    EXPECT_EQ(rows[0].rank, "5");
    EXPECT_EQ(rows[0].paid_slot, "19 [4]");
    EXPECT_EQ(rows[0].price, "15");
    EXPECT_EQ(rows[0].title, "n7");
    EXPECT_EQ(rows[1].rank, "6");
    EXPECT_EQ(rows[1].paid_slot, "");
    EXPECT_EQ(counters.position, 6);
    EXPECT_EQ(counters.paid, 4);
    EXPECT_TRUE(counters.found);
}

// With no row list and a slot string, only the slot is reported, as "position [paid count up to
// it]". A paid hit wins over an earlier natural one. Without any paid hit, the first hit is used
// with the count so far (case 4: "1 [0]"). A page without the goods id leaves the slot empty.
TEST(SearchPage, PromotionModeShowsThePaidSlotOfThePage)
{
    struct Case {
        std::vector<std::string> ids;
        std::vector<bool> paid;
        const char* slot;
    };
    const Case cases[] = {
        {{"1", "7", "3"}, {true, true, false}, "2 [2]"},
        {{"7", "2", "7"}, {true, false, false}, "1 [1]"},
        {{"7", "2", "7"}, {false, false, true}, "3 [1]"}, // the paid hit, though a natural one came first
        {{"7", "2", "7"}, {false, false, false}, "1 [0]"},
        {{"1", "2"}, {true, true}, ""},
    };
    for (const Case& c : cases) {
        RankCounters counters;
        std::string slot;
        KeywordRankFinder::MatchSearchItems(Page(c.ids, c.paid), {"7", "kw"}, counters, nullptr, &slot);
        EXPECT_EQ(slot, c.slot);
        // Found follows exactly whether a slot was given.
        EXPECT_EQ(counters.found, *c.slot != '\0');
    }
}

// Without show-all only the goods item's row is listed, and paid-only alone changes nothing. With
// show-all every item is listed, and paid-only then drops the natural ones other than the goods
// item. Paid rows carry their slot text: item "4" is the second paid item, giving "7 [2]".
TEST(SearchPage, DisplayBoxesChooseTheOtherRows)
{
    // items: 1 paid, 2 natural, 7 (the goods item) natural, 4 paid
    const SearchItem page = Page({"1", "2", "7", "4"}, {true, false, false, true});
    struct Case {
        bool showAll;
        bool paidOnly;
        std::vector<std::string> ids;
        std::vector<std::string> slots;
    };
    const Case cases[] = {
        {false, false, {"7"}, {""}},
        {false, true, {"7"}, {""}}, // without "显示所有宝贝" the paid box alone lists nothing more
        {true, false, {"1", "2", "7", "4"}, {"1 [1]", "", "", "7 [2]"}},
        {true, true, {"1", "7", "4"}, {"1 [1]", "", "7 [2]"}},
    };
    for (const Case& c : cases) {
        RankCounters counters;
        std::vector<KeywordRankRow> rows;
        KeywordRankFinder::MatchSearchItems(page, {"7", "kw", c.showAll, c.paidOnly}, counters, &rows);
        std::vector<std::string> ids, slots, ranks;
        for (const auto& row : rows) {
            ids.push_back(row.goods_id);
            slots.push_back(row.paid_slot);
            if (!row.rank.empty())
                ranks.push_back(row.goods_id + "@" + row.rank);
        }
        EXPECT_EQ(ids, c.ids) << c.showAll << c.paidOnly;
        EXPECT_EQ(slots, c.slots) << c.showAll << c.paidOnly;
        EXPECT_EQ(ranks, std::vector<std::string>{"7@3"}) << "only the goods item's row has a rank";
    }
}

// The slot texts fit 6n−5 for the nth paid item. Cents are shifted two places and trailing zeros
// dropped, so "007" gives "0.07" and "12.5" gives "0.125". An empty text stays empty.
TEST(SearchPage, TextsOfUrlsSlotsAndPrices)
{
    EXPECT_EQ(KeywordRankFinder::PaidSlotText(1), "1 [1]");
    EXPECT_EQ(KeywordRankFinder::PaidSlotText(3), "13 [3]");
    const std::pair<const char*, const char*> prices[] = {
        {"1290", "12.9"}, {"1500", "15"}, {"5", "0.05"}, {"0", "0"}, {"199", "1.99"}, {"007", "0.07"},
        {"", ""}, {"12.5", "0.125"},
    };
    for (const auto& [cents, yuan] : prices)
        EXPECT_EQ(CentsToYuanText(cents), yuan) << cents;
    for (const char* bad : {"", "12a", " 12", "1\r\n", "1;DROP", "-3"})
        EXPECT_FALSE(IsGoodsId(bad)) << bad;
    // Leading zeros are fine. Only the digit check matters, and any other character, a sign or a
    // line end makes the id invalid.
    EXPECT_TRUE(IsGoodsId("0123456789"));
}

} // namespace
} // namespace shangque

// The category rank finder against the simulator: category boxes, lookups over the levels, paid hits,
// listing all, failures, stop and the history records.
#include "CategoryRankFixture.h"

#include "ranking/MobileClientHeader.h"

#include <thread>

namespace shangque::test {
namespace {

using Items = std::vector<CategoryItem>;

TEST_F(CategoryRankTest, LoadsTheCategoryBoxes)
{
    EXPECT_EQ(CategoryRankFinder::LoadTopCategories(), (Items { { "女装", 1 }, { "男装", 2 }, { "鞋包", 3 } }));
    EXPECT_EQ(CategoryRankFinder::LoadSubCategories(2, 1), (Items { { "连衣裙", 101 }, { "T恤", 102 } }));
    EXPECT_EQ(CategoryRankFinder::LoadSubCategories(3, 101), (Items { { "长裙", 10101 }, { "短裙", 10102 } }));
    EXPECT_TRUE(CategoryRankFinder::LoadSubCategories(2, -1).empty()); // no parent chosen: nothing asked
    EXPECT_TRUE(s_sim->RequestsTo("/operation/-1/groups").empty());

    s_sim->SetFault("/operations", { SimFaultKind::Http500 });
    EXPECT_TRUE(CategoryRankFinder::LoadTopCategories().empty());
    s_sim->SetFault("/operation/1/groups", { SimFaultKind::Garbage });
    EXPECT_TRUE(CategoryRankFinder::LoadSubCategories(2, 1).empty());
}

TEST_F(CategoryRankTest, ReadsTheListsOfAPage)
{
    const CategoryListing page = CategoryRankFinder::ParseListingPage(
        R"({"goods_list":[{"goods_id":11,"goods_name":"a\/b","thumb_url":"http:\/\/x\/1.png","cnt":5,)"
        R"("group":{"price":1290},"ad":{"goods_id":11},"url":"u"},)"
        R"({"goods_id":12,"goods_name":"c","thumb_url":"p2","cnt":6,"group":{"price":100},"url":"v"}]})");
    EXPECT_EQ(page.goods_ids, (std::vector<std::string> { "11", "12" })); // the ad's repeat counts once
    EXPECT_EQ(page.Name(0), "a\\/b");
    EXPECT_EQ(page.Picture(0), "http:\\/\\/x\\/1.png");
    EXPECT_EQ(page.Price(1), "100");
    EXPECT_TRUE(page.Paid(0));
    EXPECT_FALSE(page.Paid(1));
    EXPECT_FALSE(page.Paid(5)); // missing values read as empty
    EXPECT_EQ(page.Sales(5), "");
    EXPECT_EQ(CategoryRankFinder::ParseListingPage("not json").Count(), 0u);
}

struct LookupCase {
    const char* name;
    std::array<long long, 3> ids;
    const char* goods;
    std::array<const char*, 3> ranks; // stored and shown
    std::array<bool, 3> red;
    const char* paidSlot;
    bool row;
};

TEST_F(CategoryRankTest, FindsTheRanksOfEachChosenLevel)
{
    const LookupCase cases[] = {
        { "level 1 only, page 2", { 1, -1, -1 }, sim_category::kTargetId, { "150", "", "" }, {}, "", true },
        { "paid hit in level 2", { 1, 101, -1 }, sim_category::kTargetId, { "150", "43", "" }, { false, true, false },
            "3", true },
        { "levels 1 and 3", { 2, 201, 20101 }, sim_category::kSecondId, { "7", "", "2505" }, {}, "", true },
        { "only level 2", { -1, 101, -1 }, sim_category::kTargetId, { "", "43", "" }, { false, true, false }, "3",
            true },
        { "not found", { 3, -1, -1 }, sim_category::kAbsentId, { "", "", "" }, {}, "", false },
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        GridSink sink;
        const CategoryLookupSummary summary = finder->RunCategoryLookup(Input(c.ids, { c.goods }), sink);
        ASSERT_TRUE(summary.completed);
        const auto rows = sink.Rows();
        ASSERT_EQ(rows.size(), c.row ? 1u : 0u);
        if (c.row) {
            EXPECT_EQ(rows[0].goods_id, c.goods);
            EXPECT_EQ(rows[0].title, "类目目标 " + std::string(c.goods) + " 夏季/新款");
            EXPECT_EQ(rows[0].picture_url, s_sim->BaseUrl() + "/img/pic/" + c.goods + ".png");
            EXPECT_EQ(rows[0].paid_slot, c.paidSlot);
            for (int level = 0; level < 3; ++level) {
                EXPECT_EQ(rows[0].ranks[level], c.ranks[level]);
                EXPECT_EQ(rows[0].paid[level], c.red[level]);
            }
        }
        const auto records = history->Records(c.goods);
        ASSERT_FALSE(records.empty());
        const CategoryRecord& last = records.back();
        EXPECT_EQ((std::array<std::string, 3> { last.rank1, last.rank2, last.rank3 }),
            (std::array<std::string, 3> { c.ranks[0], c.ranks[1], c.ranks[2] }));
        EXPECT_FALSE(last.sales.empty());
        EXPECT_FALSE(last.price.empty());
        EXPECT_EQ(last.time.size(), 19u);
    }
}

TEST_F(CategoryRankTest, StopsALevelAfterThePageOfItsHit)
{
    GridSink sink;
    finder->RunCategoryLookup(Input({ 1, 101, -1 }, { sim_category::kTargetId }), sink);
    EXPECT_EQ(Offsets(1), (std::vector<std::string> { "0", "100" }));
    EXPECT_EQ(Offsets(101), (std::vector<std::string> { "0" }));

    // the app's header goes with level 1 only
    const auto level1 = s_sim->RequestsTo("/operation/1/groups").at(0);
    EXPECT_EQ(level1.Header("Host"), Hosts::Authority(s_sim->BaseUrl()));
    EXPECT_NE(level1.Header("User-Agent")
                  .find(std::string("BundleID/") + MobileClientHeader::kDefaultBundleId + " AppVersion/3.19.0"),
        std::string::npos);
    EXPECT_EQ(
        s_sim->RequestsTo("/operation/101/groups").at(0).Header("User-Agent").find("BundleID"), std::string::npos);
}

TEST_F(CategoryRankTest, EachGoodsIdGetsItsRowAndRecord)
{
    GridSink sink;
    finder->RunCategoryLookup(Input({ 1, -1, -1 }, { sim_category::kSecondId, sim_category::kTargetId }), sink);
    const auto rows = sink.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ranks[0], "7");
    EXPECT_EQ(rows[1].ranks[0], "150");
    EXPECT_EQ(history->Records(sim_category::kSecondId).size(), 1u);
    EXPECT_EQ(history->Records(sim_category::kTargetId).size(), 1u);
    EXPECT_EQ(history->GoodsIds().size(), 2u);
}

TEST_F(CategoryRankTest, ListsTheDeepestChosenLevel)
{
    struct Case {
        const char* name;
        bool paidOnly;
        std::size_t rows;
    } cases[] = { { "all items", false, 500 }, { "paid only", true, 25 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_sim->ClearRequests();
        CategoryLookupInput input = Input({ 1, 101, -1 }, {});
        input.list_all = !c.paidOnly; // paid only ticks the other box by itself
        input.paid_only = c.paidOnly;
        GridSink sink;
        const CategoryLookupSummary summary = finder->RunCategoryLookup(input, sink);
        EXPECT_TRUE(summary.completed);
        const auto rows = sink.Rows();
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_TRUE(Offsets(1).empty());
        EXPECT_EQ(Offsets(101).size(), 5u);
        int lastPaid = 0;
        for (const CategoryRankRow& row : rows) {
            EXPECT_TRUE(row.ranks[0].empty());
            EXPECT_FALSE(row.ranks[1].empty());
            if (c.paidOnly) {
                EXPECT_TRUE(row.paid[1]);
                EXPECT_EQ(row.paid_slot, std::to_string(++lastPaid));
            }
        }
        EXPECT_EQ(rows.back().ranks[1], c.paidOnly ? "483" : "500");
        EXPECT_TRUE(sink.goods.empty());
        EXPECT_TRUE(history->GoodsIds().empty()); // nothing is stored when listing all
    }
}

TEST_F(CategoryRankTest, FailedPagesAndBadIdsLoseNothing)
{
    // level 1 answers garbage throughout: the goods item gets its row in level 2
    s_sim->SetFault("/operation/1/groups", { SimFaultKind::Http500 });
    GridSink sink;
    finder->RunCategoryLookup(Input({ 1, 101, -1 }, { sim_category::kTargetId }), sink);
    ASSERT_EQ(sink.Rows().size(), 1u);
    EXPECT_EQ(sink.Rows()[0].ranks[0], "");
    EXPECT_EQ(sink.Rows()[0].ranks[1], "43");
    EXPECT_EQ(Offsets(1).size(), 30u); // every page was tried
    s_sim->ClearFaults();

    // an empty line is looked up, not found, and its store is refused with the history's message
    GridSink blank;
    CategoryLookupInput input = Input({ 3, -1, -1 }, { "" });
    input.silent = false;
    const CategoryLookupSummary summary = finder->RunCategoryLookup(input, blank);
    EXPECT_TRUE(summary.completed);
    EXPECT_TRUE(blank.Rows().empty());
    ASSERT_EQ(blank.goods.size(), 1u);
    EXPECT_FALSE(blank.goods[0].stored);
    using Message = std::pair<std::string, std::string>;
    EXPECT_EQ(blank.messages,
        (std::vector<Message> { { CategoryHistory::kStoreFailedMessage, "" },
            { CategoryRankFinder::kDoneMessage, CategoryRankFinder::kDoneCaption } }));
}

TEST_F(CategoryRankTest, EmptyBoxIsRefused)
{
    GridSink sink;
    const CategoryLookupSummary summary = finder->RunCategoryLookup(Input({ 1, -1, -1 }, {}), sink);
    EXPECT_FALSE(summary.completed);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].first, CategoryRankFinder::kMissingGoodsMessage);
    EXPECT_TRUE(s_sim->RequestsTo("/operation/1/groups").empty());
}

TEST_F(CategoryRankTest, StopEndsTheLookupWithoutLaterEventsOrRecords)
{
    s_sim->SetFault("/operation/1/groups", { SimFaultKind::Slow, 50 });
    auto sink = std::make_shared<GridSink>();
    CategoryLookupInput input = Input({ 1, 101, 10101 }, { sim_category::kTargetId });
    finder->Start(input, sink);
    while (Offsets(1).size() < 2) // the hit's page is on its way
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    sink->stopCalled = true;
    finder->Stop();
    finder->Wait();
    EXPECT_FALSE(finder->IsRunning());
    EXPECT_FALSE(sink->eventAfterStop);
    EXPECT_EQ(sink->finished, 0);
    EXPECT_TRUE(history->GoodsIds().empty());

    // a new lookup runs normally afterwards, and a second start replaces a running one
    s_sim->ClearFaults();
    auto first = std::make_shared<GridSink>();
    auto second = std::make_shared<GridSink>();
    finder->Start(Input({ 3, -1, -1 }, { sim_category::kAbsentId }), first);
    finder->Start(Input({ 1, -1, -1 }, { sim_category::kTargetId }), second);
    finder->Wait();
    EXPECT_EQ(first->finished, 0);
    EXPECT_EQ(second->finished, 1);
    EXPECT_EQ(second->Rows().at(0).ranks[0], "150");
}

TEST(MobileClientHeaderTest, BuildsTheTwoLinesAndKeepsTheBundleIdSafe)
{
    EXPECT_EQ(MobileClientHeader::Text("https://api.example.com", "com.a.b"),
        "Host: api.example.com\r\nUser-Agent: Mozilla/5.0 (iPhone; CPU iPhone OS 9_3_2 like Mac OS X) "
        "AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13F69 ===  iOS/9.3.2 Model/iPhone6,1 "
        "BundleID/com.a.b AppVersion/3.19.0 AppBuild/1704281754 cURL/7.47.0");
    EXPECT_FALSE(MobileClientHeader::SetBundleId("a\r\nX-Evil: 1"));
    EXPECT_FALSE(MobileClientHeader::SetBundleId(""));
    EXPECT_EQ(MobileClientHeader::BundleId(), MobileClientHeader::kDefaultBundleId);
}

} // namespace
} // namespace shangque::test

// The category rank finder against the simulator: category boxes, lookups over the levels, paid hits,
// listing all, failures, stop and the history records.
#include "CategoryRankFixture.h"

#include "ranking/MobileClientHeader.h"

#include <thread>

namespace shangque::test {
namespace {

using Items = std::vector<CategoryItem>;

// Top categories come from /operations, and sub categories from a level and parent id. A parent of
// -1 returns an empty list without any request. An HTTP error or garbage also yields an empty list
// rather than an error.
TEST_F(CategoryRankTest, LoadsTheCategoryBoxes)
{
    EXPECT_EQ(CategoryRankFinder::LoadTopCategories(), (Items { { "女装", 1 }, { "男装", 2 }, { "鞋包", 3 } }));
    EXPECT_EQ(CategoryRankFinder::LoadSubCategories(2, 1), (Items { { "连衣裙", 101 }, { "T恤", 102 } }));
    EXPECT_EQ(CategoryRankFinder::LoadSubCategories(3, 101), (Items { { "长裙", 10101 }, { "短裙", 10102 } }));
    EXPECT_TRUE(CategoryRankFinder::LoadSubCategories(2, -1).empty()); // no parent chosen: nothing asked
    EXPECT_TRUE(sim().RequestsTo("/operation/-1/groups").empty());

    sim().SetFault("/operations", Fault(SimFaultKind::Http500));
    EXPECT_TRUE(CategoryRankFinder::LoadTopCategories().empty());
    sim().SetFault("/operation/1/groups", Fault(SimFaultKind::Garbage));
    EXPECT_TRUE(CategoryRankFinder::LoadSubCategories(2, 1).empty());
}

TEST_F(CategoryRankTest, ReadsTheListsOfAPage)
{
    // Escaped slashes in the JSON stay as sent, so "a\/b" is kept raw. The ad block repeats goods
    // 11, which counts once in goods_ids and marks that item paid.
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
    // An index past the page reads as false or empty instead of failing.
    EXPECT_FALSE(page.Paid(5)); // missing values read as empty
    EXPECT_EQ(page.Sales(5), "");
    EXPECT_EQ(CategoryRankFinder::ParseListingPage("not json").Count(), 0u);
}

// One row of the lookup table. ids holds one category per level, and -1 means the level is not
// chosen. ranks are expected both in the grid row and in the stored record. red is the paid flag
// per level, and paidSlot is the hit's place among paid items. row is false when the goods id is
// found nowhere.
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
    // The target sits at 150, on the second page of level 1, and at 43 in level 2, where it is the
    // third paid item. The second id sits at 7 in level 1 and at 2505 in level 3.
    const LookupCase cases[] = {
        { "level 1 only, page 2", { 1, -1, -1 }, sim_category::kTargetId, { "150", "", "" }, {}, "", true },
        { "paid hit in level 2", { 1, 101, -1 }, sim_category::kTargetId, { "150", "43", "" }, { false, true, false },
            "3", true },
        { "levels 1 and 3", { 2, 201, 20101 }, sim_category::kSecondId, { "7", "", "2505" }, {}, "", true },
        { "only level 2", { -1, 101, -1 }, sim_category::kTargetId, { "", "43", "" }, { false, true, false }, "3",
            true },
        { "not found", { 3, -1, -1 }, sim_category::kAbsentId, { "", "", "" }, {}, "", false },
        { "not found in two levels", { 1, 101, -1 }, sim_category::kAbsentId, { "", "", "" }, {}, "", false },
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        GridSink sink;
        const CategoryLookupSummary summary = finder->RunCategoryLookup(Input(c.ids, { c.goods }), sink);
        ASSERT_TRUE(summary.completed);
        const auto rows = sink.Rows();
        ASSERT_EQ(rows.size(), 1u); // a goods id found nowhere still gets its row
        // A goods id not found gets no title. Each chosen level shows 未找到排名 and each level left
        // out stays blank.
        if (!c.row) {
            EXPECT_EQ(rows[0].goods_id, c.goods);
            EXPECT_EQ(rows[0].title, "");
            for (int level = 0; level < 3; ++level)
                EXPECT_EQ(rows[0].ranks[level], c.ids[level] == -1 ? "" : "未找到排名") << level;
        } else {
            EXPECT_EQ(rows[0].goods_id, c.goods);
            EXPECT_EQ(rows[0].title, "类目目标 " + std::string(c.goods) + " 夏季/新款");
            EXPECT_EQ(rows[0].picture_url, sim().BaseUrl() + "/img/pic/" + c.goods + ".png");
            EXPECT_EQ(rows[0].paid_slot, c.paidSlot);
            for (int level = 0; level < 3; ++level) {
                EXPECT_EQ(rows[0].ranks[level], c.ranks[level]);
                EXPECT_EQ(rows[0].paid[level], c.red[level]);
            }
        }
        // Every lookup stores a record, a not-found one included, with sales and price filled. The
        // time has 19 characters, the width of "YYYY-MM-DD HH:MM:SS".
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

// Level 2's hit at 43 is the third paid item: the next lookup compares it with the paid place it had, and a
// natural place stored before never makes it a move.
TEST_F(CategoryRankTest, APaidPlaceIsComparedOnlyWithAPaidPlace)
{
    // Seeds a previous record with level 1 at 150 and level 2 at 50 in a natural place. The first
    // lookup then reports level 1 as unchanged ("-") and level 2 as new, because a paid 43 is
    // never compared with a natural 50.
    ASSERT_TRUE(history->StoreCategoryRank(sim_category::kTargetId, "150", "50", "", "2026-12-01 10:00:00", "1", "1").ok);
    GridSink sink;
    CategoryLookupSummary summary = finder->RunCategoryLookup(Input({ 1, 101, -1 }, { sim_category::kTargetId }), sink);
    ASSERT_EQ(summary.goods.size(), 1u);
    EXPECT_EQ(summary.goods[0].paid, (std::array<bool, 3> { false, true, false }));
    EXPECT_EQ(summary.goods[0].change, "一级- 二级新");
    // The second lookup compares paid 43 with the paid 43 just stored, so both levels read "-".
    summary = finder->RunCategoryLookup(Input({ 1, 101, -1 }, { sim_category::kTargetId }), sink);
    EXPECT_EQ(summary.goods[0].change, "一级- 二级-");
    EXPECT_EQ(history->LastPaidLevels(sim_category::kTargetId), (std::array<bool, 3> { false, true, false }));
}

TEST_F(CategoryRankTest, StopsALevelAfterThePageOfItsHit)
{
    GridSink sink;
    finder->RunCategoryLookup(Input({ 1, 101, -1 }, { sim_category::kTargetId }), sink);
    // Level 1 needs offsets 0 and 100 because the hit at 150 is on the second page of 100. Level
    // 2's hit at 43 is on the first page, so no page after a hit's page is asked.
    EXPECT_EQ(Offsets(1), (std::vector<std::string> { "0", "100" }));
    EXPECT_EQ(Offsets(101), (std::vector<std::string> { "0" }));

    // the app's header goes with level 1 only
    const auto level1 = sim().RequestsTo("/operation/1/groups").at(0);
    // The Host header carries the simulator's authority. The mobile client User-Agent, with its
    // bundle id and app version, goes only with level 1 requests.
    EXPECT_EQ(level1.Header("Host"), Hosts::Authority(sim().BaseUrl()));
    EXPECT_NE(level1.Header("User-Agent")
                  .find(std::string("BundleID/") + MobileClientHeader::kDefaultBundleId + " AppVersion/3.19.0"),
        std::string::npos);
    EXPECT_EQ(
        sim().RequestsTo("/operation/101/groups").at(0).Header("User-Agent").find("BundleID"), std::string::npos);
}

TEST_F(CategoryRankTest, EachGoodsIdGetsItsRowAndRecord)
{
    GridSink sink;
    // The two goods ids are looked up in input order, each with its own row and its own stored
    // record.
    finder->RunCategoryLookup(Input({ 1, -1, -1 }, { sim_category::kSecondId, sim_category::kTargetId }), sink);
    const auto rows = sink.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ranks[0], "7");
    EXPECT_EQ(rows[1].ranks[0], "150");
    EXPECT_EQ(history->Records(sim_category::kSecondId).size(), 1u);
    EXPECT_EQ(history->Records(sim_category::kTargetId).size(), 1u);
    EXPECT_EQ(history->GoodsIds().size(), 2u);
}

// With list_all, the deepest chosen level (level 2 here) is paged through completely, five pages
// of 100, and level 1 is never requested. Paid only keeps the 25 paid items, with paid_slot
// counting 1 to 25 and the last at rank 483. No goods results are sent and nothing is stored.
TEST_F(CategoryRankTest, ListsTheDeepestChosenLevel)
{
    struct Case {
        const char* name;
        bool paidOnly;
        std::size_t rows;
    } cases[] = { { "all items", false, 500 }, { "paid only", true, 25 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().ClearRequests();
        CategoryLookupInput input = Input({ 1, 101, -1 }, {});
        // Only paid_only is set in the paid case, so the finder must turn on listing all by
        // itself.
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

// A level whose listing could not be read is no rank: the goods id is "查询失败", nothing is stored for it,
// the closing message names it and the next goods id is still looked up.
TEST_F(CategoryRankTest, ALevelThatCannotBeReadIsAFailedCheck)
{
    struct Case {
        const char* name;
        SimFaultKind kind; // None: nobody listens on the host
    } cases[] = { { "HTTP 500", SimFaultKind::Http500 }, { "garbage", SimFaultKind::Garbage },
        { "cut-off answer", SimFaultKind::TruncatedJson }, { "connection refused", SimFaultKind::None } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnFinder own;
        ASSERT_TRUE(own.opened);
        sim().ClearRequests();
        // For None the public_api host points at port 1, where nothing listens, so every request
        // for both goods ids fails.
        if (c.kind == SimFaultKind::None)
            Hosts::Override("public_api", "http://127.0.0.1:1");
        else // the first page of level 1 fails for the first goods id, and for its one retry
            sim().SetFault("/operation/1/groups", { c.kind, 0, 0, {}, "offset=0&", 2 });

        GridSink sink;
        CategoryLookupInput input = Input({ 1, 101, -1 }, { sim_category::kTargetId, sim_category::kSecondId });
        const CategoryLookupSummary summary = own.finder.RunCategoryLookup(input, sink);
        // Failures still let the lookup complete; they show as failed goods and in the closing
        // message.
        ASSERT_TRUE(summary.completed);
        ASSERT_EQ(sink.goods.size(), 2u);
        EXPECT_TRUE(sink.goods[0].failed);
        EXPECT_FALSE(sink.goods[0].stored);
        EXPECT_TRUE(own.history.Records(sim_category::kTargetId).empty());
        ASSERT_FALSE(sink.messages.empty());
        EXPECT_NE(sink.messages.back().first.find(CategoryRankFinder::kFailedGoodsMessage), std::string::npos);
        EXPECT_NE(sink.messages.back().first.find(sim_category::kTargetId), std::string::npos);
        // With the host unreachable both ids fail. The host is restored before the next case
        // because Hosts is shared, and the checks after this branch do not apply.
        if (c.kind == SimFaultKind::None) {
            EXPECT_EQ(summary.failed_goods,
                (std::vector<std::string> { sim_category::kTargetId, sim_category::kSecondId }));
            Hosts::Override("public_api", sim().BaseUrl());
            continue;
        }
        // The two fault uses were spent on the first goods id, so the second reads level 1
        // normally at 7 and is stored.
        EXPECT_EQ(summary.failed_goods, (std::vector<std::string> { sim_category::kTargetId }));
        EXPECT_EQ(Offsets(1).at(0), "0");
        EXPECT_EQ(Offsets(1).at(1), "0"); // asked once more, then the level was given up
        const auto rows = sink.Rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].ranks[0], CategoryRankFinder::kFailedText);
        EXPECT_EQ(rows[0].ranks[1], "43"); // the level that was read still shows its rank
        EXPECT_EQ(rows[1].ranks[0], "7");
        ASSERT_EQ(own.history.Records(sim_category::kSecondId).size(), 1u);
        EXPECT_EQ(own.history.Records(sim_category::kSecondId)[0].rank1, "7");
    }
}

// A page that fails in the middle: asked once more; when it fails again the positions after it are
// unknown, so an item not found before it is "查询失败", never a shifted position or "no rank".
TEST_F(CategoryRankTest, APageFailingInTheMiddleIsRetriedOnceThenFailsTheCheck)
{
    // failures is how many offset=100 requests fail. As the case name shows, 0 fails them
    // throughout. With one failure the retry succeeds and 150 is stored; with more the level gives
    // "查询失败" and nothing is stored. Each case makes exactly three requests.
    struct Case {
        const char* name;
        int failures;
        const char* rank; // level 1 of kTargetId (page 2)
        bool stored;
        std::size_t requests;
    } cases[] = { { "fails once", 1, "150", true, 3 }, { "fails twice", 2, CategoryRankFinder::kFailedText, false, 3 },
        { "fails throughout", 0, CategoryRankFinder::kFailedText, false, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnFinder own;
        ASSERT_TRUE(own.opened);
        sim().ClearRequests();
        sim().SetFault("/operation/1/groups", { SimFaultKind::Http500, 0, 0, {}, "offset=100&", c.failures });
        GridSink sink;
        const CategoryLookupSummary summary
            = own.finder.RunCategoryLookup(Input({ 1, -1, -1 }, { sim_category::kTargetId }), sink);
        // Faults are cleared right after the lookup so that the next case starts from its own
        // fault alone.
        sim().ClearFaults();
        EXPECT_EQ(sink.Rows().at(0).ranks[0], c.rank);
        EXPECT_EQ(Offsets(1).size(), c.requests); // page 1, page 2, page 2 again; nothing after
        EXPECT_EQ(own.history.Records(sim_category::kTargetId).size(), c.stored ? 1u : 0u);
        // AnyFailed is true exactly when the record was not stored.
        EXPECT_EQ(summary.AnyFailed(), !c.stored);
    }
}

// Goods-id lines from a spreadsheet paste: trimmed, blank ones dropped, and anything but digits refused
// before a single request.
TEST_F(CategoryRankTest, GoodsIdLinesAreTrimmedAndCheckedBeforeAnyRequest)
{
    // One id with a letter refuses the whole lookup before any request, with a single message,
    // even though the other id is valid.
    GridSink bad;
    const CategoryLookupSummary refused
        = finder->RunCategoryLookup(Input({ 1, -1, -1 }, { sim_category::kSecondId, "77x01" }), bad);
    EXPECT_FALSE(refused.completed);
    ASSERT_EQ(bad.messages.size(), 1u);
    EXPECT_EQ(bad.messages[0].first, CategoryRankFinder::kBadGoodsIdMessage);
    EXPECT_TRUE(sim().RequestsTo("/operation/1/groups").empty());

    GridSink blank;
    // Lines that are only whitespace count as no goods ids at all.
    finder->RunCategoryLookup(Input({ 1, -1, -1 }, { " \t", "" }), blank);
    ASSERT_EQ(blank.messages.size(), 1u);
    EXPECT_EQ(blank.messages[0].first, CategoryRankFinder::kMissingGoodsMessage);
    EXPECT_TRUE(sim().RequestsTo("/operation/1/groups").empty());

    GridSink pasted;
    // A space, tab and CR around the id are trimmed and the blank line is dropped. silent is false
    // so the done message is sent as the last message.
    CategoryLookupInput input = Input({ 1, -1, -1 }, { std::string(" ") + sim_category::kSecondId + "\t\r", "  " });
    input.silent = false;
    finder->RunCategoryLookup(input, pasted);
    ASSERT_EQ(pasted.Rows().size(), 1u);
    EXPECT_EQ(pasted.Rows()[0].ranks[0], "7");
    EXPECT_EQ(history->Records(sim_category::kSecondId).size(), 1u);
    EXPECT_EQ(history->GoodsIds(), (std::vector<std::string> { sim_category::kSecondId }));
    EXPECT_EQ(pasted.messages.back().first, CategoryRankFinder::kDoneMessage);
}

TEST_F(CategoryRankTest, EmptyBoxIsRefused)
{
    GridSink sink;
    // An empty goods list gets the same missing-goods message and sends no request.
    const CategoryLookupSummary summary = finder->RunCategoryLookup(Input({ 1, -1, -1 }, {}), sink);
    EXPECT_FALSE(summary.completed);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].first, CategoryRankFinder::kMissingGoodsMessage);
    EXPECT_TRUE(sim().RequestsTo("/operation/1/groups").empty());
}

TEST_F(CategoryRankTest, StopEndsTheLookupWithoutLaterEventsOrRecords)
{
    // Each level-1 page is delayed by 50 ms so that Stop arrives while the hit's page is still in
    // flight.
    sim().SetFault("/operation/1/groups", Fault(SimFaultKind::Slow, 50));
    auto sink = std::make_shared<GridSink>();
    CategoryLookupInput input = Input({ 1, 101, 10101 }, { sim_category::kTargetId });
    finder->Start(input, sink);
    // Waits until the second level-1 request, the one for the hit's page, has been sent.
    while (Offsets(1).size() < 2) // the hit's page is on its way
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // stopCalled is set before Stop, so any sink event that Note sees afterwards sets
    // eventAfterStop.
    sink->stopCalled = true;
    finder->Stop();
    finder->Wait();
    EXPECT_FALSE(finder->IsRunning());
    EXPECT_FALSE(sink->eventAfterStop);
    // A stopped lookup sends no Finished event and stores no record.
    EXPECT_EQ(sink->finished, 0);
    EXPECT_TRUE(history->GoodsIds().empty());

    // a new lookup runs normally afterwards, and a second start replaces a running one
    sim().ClearFaults();
    auto first = std::make_shared<GridSink>();
    auto second = std::make_shared<GridSink>();
    finder->Start(Input({ 3, -1, -1 }, { sim_category::kAbsentId }), first);
    // Starting again while the first lookup runs replaces it: the first sink never gets Finished,
    // and the second completes with rank 150.
    finder->Start(Input({ 1, -1, -1 }, { sim_category::kTargetId }), second);
    finder->Wait();
    EXPECT_EQ(first->finished, 0);
    EXPECT_EQ(second->finished, 1);
    EXPECT_EQ(second->Rows().at(0).ranks[0], "150");
}

TEST(MobileClientHeaderTest, BuildsTheTwoLinesAndKeepsTheBundleIdSafe)
{
    // Text joins a Host line, taken from the URL's authority, and the mobile client User-Agent
    // with the bundle id, separated by CRLF.
    EXPECT_EQ(MobileClientHeader::Text("https://api.example.com", "com.a.b"),
        "Host: api.example.com\r\nUser-Agent: Mozilla/5.0 (iPhone; CPU iPhone OS 9_3_2 like Mac OS X) "
        "AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13F69 ===  iOS/9.3.2 Model/iPhone6,1 "
        "BundleID/com.a.b AppVersion/3.19.0 AppBuild/1704281754 cURL/7.47.0");
    // SetBundleId refuses a value containing CR LF, which would start a new header line, and an
    // empty value. Both refusals leave the default bundle id in place.
    EXPECT_FALSE(MobileClientHeader::SetBundleId("a\r\nX-Evil: 1"));
    EXPECT_FALSE(MobileClientHeader::SetBundleId(""));
    EXPECT_EQ(MobileClientHeader::BundleId(), MobileClientHeader::kDefaultBundleId);
}

} // namespace
} // namespace shangque::test

// The activity rank finder against the simulator: channels and sub-channels, the three page shapes,
// positions per goods id, listing all, publish dates, refusals and stop.
#include "SimActivity.h"
#include "SimHostsTest.h"
#include "ranking/ActivityRankFinder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace shangque::test {
namespace {

using Items = std::vector<CategoryItem>;

// Records every callback under one mutex because Start delivers them from another thread. In
// `Lock(), ++started` the temporary lock lives to the end of the full expression, so the change
// happens while it is held.
class RowSink : public ActivityRankSink {
public:
    void LookupStarted() override { Lock(), ++started; }
    void Hit(const std::string& goods_id) override { Lock(), hits.push_back(goods_id); }
    // Flags any batch that arrives after the test set stopCalled, which StopLeavesNoLaterRows
    // checks.
    void RowsAdded(std::vector<ActivityRankRow> added) override
    {
        auto lock = Lock();
        if (stopCalled)
            rowsAfterStop = true;
        for (auto& row : added)
            rows.push_back(std::move(row));
    }
    void Message(const std::string& text) override { Lock(), messages.push_back(text); }
    void Finished(const ActivityLookupSummary& s) override { Lock(), summary = s, ++finished; }

    // Locked so the test thread can poll the count while the finder is still adding rows.
    std::size_t RowCount() { return Lock(), rows.size(); }
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }

    int started = 0;
    int finished = 0;
    std::vector<std::string> hits;
    std::vector<ActivityRankRow> rows;
    std::vector<std::string> messages;
    ActivityLookupSummary summary;
    // Atomic because the test thread sets it without the mutex while RowsAdded reads it.
    std::atomic<bool> stopCalled { false };
    bool rowsAfterStop = false;

private:
    std::mutex m_mutex;
};

class ActivityRankTest : public SimHostsTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return { "public_api" }; }

    // Fields in order: channel, sub-channel, goods ids, the listing-all flag, and a last flag
    // always false. The tests use -1 for "no sub-channel chosen".
    static ActivityLookupInput Input(int channel, long long sub, std::vector<std::string> goods, bool all = false)
    {
        return { channel, sub, std::move(goods), all, false };
    }

    ActivityRankFinder finder;
};

TEST_F(ActivityRankTest, LoadsChannelsAndSubChannels)
{
    EXPECT_EQ(ActivityRankFinder::LoadActivityChannels(),
        (Items { { "名品折扣", 111 }, { "新品", 222 }, { "爱逛街", 107 }, { "9块9特卖", 113 } }));
    struct Case {
        int channel;
        Items items;
        const char* message;
    } cases[] = {
        { 111, { { "大牌清仓", 5001 }, { "品牌女装", 5002 } }, "" },
        { 113, { { "精选", 31 }, { "女装", 32 } }, "" },
        { 107, { { "逛街精选", 7001 }, { "潮流男装", 7002 } }, "" },
        { 222, {}, "新品没有二级分类" },
        { -1, {}, "" },
    };
    // Channel 222 gives no items but a message; an unknown channel -1 gives neither items nor a
    // message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const SubChannelList list = ActivityRankFinder::LoadActivitySubChannels(c.channel);
        EXPECT_EQ(list.items, c.items);
        EXPECT_EQ(list.message, c.message);
    }
    // When the sub-channel page of 111 fails, the list comes back empty rather than with stale
    // items.
    sim().SetFault("/famous_brand", Fault(SimFaultKind::Http500));
    EXPECT_TRUE(ActivityRankFinder::LoadActivitySubChannels(111).items.empty());
}

TEST_F(ActivityRankTest, FindsTheGoodsItemInEachShape)
{
    struct Case {
        int channel;
        long long sub;
        const char* path;
        const char* date;
        const char* titleStart;
    } cases[] = {
        { 111, 5001, "/v2/subject/5001/goods", "2017-09-25", "名品5001 活动宝贝250" },
        { 222, -1, "/v5/newlist", "无", "新品 活动宝贝250" },
        { 107, 7001, "/subject/7001/sorted_goods", "2017-09-25", "逛街7001 活动宝贝250" },
        { 113, 31, "/penny/goods", "无", "特卖31 活动宝贝250" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Requests are cleared per case so RequestsTo counts only this channel's pages.
        sim().ClearRequests();
        RowSink sink;
        const ActivityLookupSummary summary
            = finder.RunActivityLookup(Input(c.channel, c.sub, { sim_activity::kTargetId }), sink);
        EXPECT_TRUE(summary.completed);
        ASSERT_EQ(sink.rows.size(), 1u);
        const ActivityRankRow& row = sink.rows[0];
        EXPECT_EQ(row.rank, "250");
        EXPECT_EQ(row.goods_id, sim_activity::kTargetId);
        EXPECT_EQ(row.title, c.titleStart);
        // Only channels 111 and 107 get a date; 222 and 113 give "无", matching PublishDates.
        EXPECT_EQ(row.publish_date, c.date);
        EXPECT_EQ(row.picture_url, sim().BaseUrl() + "/img/pic/770001.png");
        EXPECT_FALSE(row.price.empty());
        EXPECT_FALSE(row.sales.empty());
        EXPECT_EQ(sink.hits, std::vector<std::string> { sim_activity::kTargetId }); // one sound
        EXPECT_EQ(sink.messages, std::vector<std::string> { "完成" });
        const auto requests = sim().RequestsTo(c.path);
        // Position 250 lies on page 2 (per the middle-page test's cases), yet all five pages are
        // still read.
        ASSERT_EQ(requests.size(), 5u); // five pages, whether found early or not
        EXPECT_NE(requests[0].Header("User-Agent").find("BundleID/"), std::string::npos);
    }
}

TEST_F(ActivityRankTest, PositionsStartAgainForEachGoodsId)
{
    RowSink sink;
    finder.RunActivityLookup(
        Input(111, 5002, { sim_activity::kSecondId, sim_activity::kTargetId, sim_activity::kShortSnId }), sink);
    // Rows come in the order of the goods ids given, each counted from position 1 of the pages.
    ASSERT_EQ(sink.rows.size(), 3u);
    EXPECT_EQ(sink.rows[0].rank, "3");
    EXPECT_EQ(sink.rows[1].rank, "250");
    EXPECT_EQ(sink.rows[2].rank, "10");
    EXPECT_EQ(sink.rows[2].publish_date, "无"); // goods_sn too short for a date
    EXPECT_EQ(sink.hits.size(), 3u);

    // a goods id read to the end of the pages without a hit gets its row too
    RowSink absent;
    // "123" is on no page, so after all pages are read it gets a "未找到排名" row and no hit.
    finder.RunActivityLookup(Input(111, 5002, { "123" }), absent);
    ASSERT_EQ(absent.rows.size(), 1u);
    EXPECT_EQ(absent.rows[0].goods_id, "123");
    EXPECT_EQ(absent.rows[0].rank, "未找到排名");
    EXPECT_TRUE(absent.hits.empty());
}

TEST_F(ActivityRankTest, ListsEveryItemOncePerPass)
{
    struct Case {
        std::vector<std::string> leftInBox;
        std::size_t rows;
    } cases[] = { { {}, 1000 }, { { sim_activity::kTargetId, "123" }, 3000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        RowSink sink;
        finder.RunActivityLookup(Input(113, 32, c.leftInBox, true), sink);
        ASSERT_EQ(sink.rows.size(), c.rows);
        EXPECT_TRUE(sink.hits.empty()); // no sound while listing
        // Numbering restarts each pass, so row index 1000 has rank "1" and row 2999 has rank
        // "1000".
        for (std::size_t i = 0; i < sink.rows.size(); ++i)
            ASSERT_EQ(sink.rows[i].rank, std::to_string(i % 1000 + 1));
    }
}

TEST_F(ActivityRankTest, RefusesWithoutSubChannelOrGoods)
{
    struct Case {
        ActivityLookupInput input;
        const char* message;
    } cases[] = {
        { Input(111, -1, { sim_activity::kTargetId }), "请选择二级分类再查询" },
        { Input(-1, -1, { sim_activity::kTargetId }), "请选择二级分类再查询" },
        { Input(107, -1, {}, true), "请选择二级分类再查询" },
        { Input(111, 5001, {}), "请填写宝贝id" },
    };
    // Each refusal still calls Finished once, with only the refusal message.
    for (const Case& c : cases) {
        RowSink sink;
        const ActivityLookupSummary summary = finder.RunActivityLookup(c.input, sink);
        EXPECT_FALSE(summary.completed);
        EXPECT_EQ(sink.messages, std::vector<std::string> { c.message }); // and no "完成"
        EXPECT_EQ(sink.finished, 1);
    }
    // Requests are never cleared in this test, so this proves that not one of the four cases sent
    // anything.
    EXPECT_TRUE(sim().Requests().empty());
}

// A channel that cannot be read is no rank: the goods id gets a row "查询失败", the closing message names it
// instead of "完成", and the next goods id is still looked up.
TEST_F(ActivityRankTest, AChannelThatCannotBeReadIsAFailedCheck)
{
    const SimFaultKind kinds[] = { SimFaultKind::Http500, SimFaultKind::Garbage, SimFaultKind::TruncatedJson };
    for (SimFaultKind kind : kinds) {
        SCOPED_TRACE(SimFaultKindName(kind));
        sim().ClearRequests();
        // page 1 fails for the first goods id and for its one retry
        sim().SetFault("/penny/goods", { kind, 0, 0, {}, "page=1&", 2 });
        RowSink sink;
        const ActivityLookupSummary summary = finder.RunActivityLookup(
            Input(113, 31, { sim_activity::kTargetId, sim_activity::kSecondId }), sink);
        // Faults are cleared before any ASSERT can end the iteration, so the next fault kind
        // starts clean.
        sim().ClearFaults();
        // One failed goods id still leaves the lookup completed; the failure is reported in
        // failed_goods and in the message.
        EXPECT_TRUE(summary.completed);
        EXPECT_EQ(summary.failed_goods, std::vector<std::string> { sim_activity::kTargetId });
        ASSERT_EQ(sink.rows.size(), 2u);
        EXPECT_EQ(sink.rows[0].goods_id, sim_activity::kTargetId);
        EXPECT_EQ(sink.rows[0].rank, ActivityRankFinder::kFailedText);
        EXPECT_EQ(sink.rows[1].rank, "3");
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_NE(sink.messages[0].find(ActivityRankFinder::kFailedGoodsMessage), std::string::npos);
        EXPECT_NE(sink.messages[0].find(sim_activity::kTargetId), std::string::npos);
        // The first id reads no page after page 1 fails twice. The second id then reads all 5
        // pages, for 7 in all.
        EXPECT_EQ(sim().RequestsTo("/penny/goods").size(), 2u + 5u); // the failed page twice, then 5 pages
    }
}

// A page failing in the middle is asked for once more; when it fails again a hit before it stands and an
// item not found before it is "查询失败" (never a position counted without the missing page).
TEST_F(ActivityRankTest, APageFailingInTheMiddleIsRetriedOnceThenFailsTheCheck)
{
    struct Case {
        const char* name;
        const char* goods;
        int failures; // of page 2; 0: throughout
        const char* rank;
        bool failed;
    } cases[] = {
        { "fails once", sim_activity::kTargetId, 1, "250", false },
        { "fails throughout, item on page 2", sim_activity::kTargetId, 0, ActivityRankFinder::kFailedText, true },
        { "fails throughout, hit on page 1", sim_activity::kSecondId, 0, "3", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A count of 1 lets the retry succeed; 0 fails page 2 on every request.
        sim().SetFault("/penny/goods", { SimFaultKind::Http500, 0, 0, {}, "page=2&", c.failures });
        RowSink sink;
        const ActivityLookupSummary summary = finder.RunActivityLookup(Input(113, 31, { c.goods }), sink);
        sim().ClearFaults();
        ASSERT_EQ(sink.rows.size(), 1u);
        EXPECT_EQ(sink.rows[0].rank, c.rank);
        EXPECT_EQ(summary.AnyFailed(), c.failed);
        // A failed case only checks that there is exactly one message, whose text the previous
        // test checks. Otherwise that message must be "完成".
        EXPECT_EQ(sink.messages, std::vector<std::string> { c.failed ? sink.messages.at(0) : "完成" });
    }
}

TEST_F(ActivityRankTest, GoodsIdLinesAreTrimmedAndCheckedBeforeAnyRequest)
{
    RowSink bad;
    // One malformed id, with an inner space, refuses the whole input, including the valid first
    // id.
    EXPECT_FALSE(finder.RunActivityLookup(Input(113, 31, { sim_activity::kTargetId, "7700 01" }), bad).completed);
    EXPECT_EQ(bad.messages, std::vector<std::string> { ActivityRankFinder::kBadGoodsIdMessage });
    EXPECT_TRUE(sim().Requests().empty());

    RowSink pasted;
    // The leading space and trailing tab are trimmed, and a line holding only a tab is dropped.
    finder.RunActivityLookup(Input(113, 31, { std::string(" ") + sim_activity::kSecondId + "\t", "\t" }), pasted);
    ASSERT_EQ(pasted.rows.size(), 1u);
    EXPECT_EQ(pasted.rows[0].rank, "3");
    EXPECT_EQ(sim().RequestsTo("/penny/goods").size(), 5u); // the blank line cost nothing
}

// Short "新品" items put the next item's goods id within the pattern's reach: each item keeps its own id.
TEST_F(ActivityRankTest, ShortNewArrivalItemsKeepTheirOwnGoodsId)
{
    RowSink sink;
    finder.RunActivityLookup(Input(222, -1, {}, true), sink);
    ASSERT_EQ(sink.rows.size(), 1000u);
    for (std::size_t i = 0; i < sink.rows.size(); ++i) {
        // Each row's goods id must equal the simulator's id at that position, not the id of the
        // item after it.
        ASSERT_EQ(sink.rows[i].goods_id, SimActivityGoodsAt(static_cast<int>(i) + 1)) << "position " << i + 1;
        ASSERT_EQ(sink.rows[i].title.find('"'), std::string::npos);
    }
}

TEST_F(ActivityRankTest, PublishDates)
{
    // The first six digits read as yymmdd, so "1709251234" gives 2017-09-25. Five digits, as in
    // "18010", give "无".
    EXPECT_EQ(ActivityRankFinder::PublishDate(111, "1709251234"), "2017-09-25");
    EXPECT_EQ(ActivityRankFinder::PublishDate(107, "180101"), "2018-01-01");
    EXPECT_EQ(ActivityRankFinder::PublishDate(107, "18010"), "无");
    // Channels 222 and 113 give "无" whatever the digits.
    EXPECT_EQ(ActivityRankFinder::PublishDate(222, "1709251234"), "无");
    EXPECT_EQ(ActivityRankFinder::PublishDate(113, "1709251234"), "无");
}

TEST_F(ActivityRankTest, StopLeavesNoLaterRows)
{
    // A Slow fault on the new-arrivals pages keeps the listing running long enough to stop it
    // partway.
    sim().SetFault("/v5/newlist", Fault(SimFaultKind::Slow, 100));
    auto sink = std::make_shared<RowSink>();
    finder.Start(Input(222, -1, {}, true), sink);
    while (sink->RowCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The flag is set before Stop, so any batch delivered after this point marks rowsAfterStop.
    sink->stopCalled = true;
    finder.Stop();
    finder.Wait();
    EXPECT_FALSE(sink->rowsAfterStop);
    // A stopped lookup never calls Finished, and it leaves fewer than the full 1000 rows.
    EXPECT_EQ(sink->finished, 0);
    EXPECT_LT(sink->RowCount(), 1000u);
}

} // namespace
} // namespace shangque::test

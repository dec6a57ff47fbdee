// The group-order watcher against the simulator: rows, stars and ordinals, exact membership of group order
// ids, the bound on repeated requests, buyers' orders with and without a login, hours left, the start
// checks, one cycle at a time, stop, and failed answers.
#include "monitor/GroupOrderWatcher.h"
#include "RefusalAnswers.h"
#include "SimFaults.h"
#include "SimGroupOrder.h"
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimShop.h"
#include "web/PlatformSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace shangque::test {
namespace {

// Records the watcher's callbacks under a mutex and lets the test wait for a number of finished
// cycles.
class RowSink : public GroupOrderSink {
public:
    // Lock() returns a unique_lock temporary that lives to the end of the comma expression, so
    // each update runs while the mutex is held.
    void CycleStarted(const std::string&) override { Lock(), ++cycles; }
    void RowAdded(const GroupOrderRow& row) override { Lock(), rows.push_back(row); }
    void GoodsFailed(const std::string& goods_id, const std::string&) override { Lock(), failed.push_back(goods_id); }
    void CycleFinished(const GroupOrderCycleSummary& s) override
    {
        {
            auto lock = Lock();
            summary = s;
            ++finished;
        }
        // Notifies after the lock is released, so a woken waiter can take the mutex at once.
        m_done.notify_all();
    }
    bool WaitFinished(int count)
    {
        auto lock = Lock();
        // Waits at most 20 seconds and returns false on timeout, so a hung cycle fails the test
        // instead of blocking it.
        return m_done.wait_for(lock, std::chrono::seconds(20), [&] { return finished >= count; });
    }
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }

    int cycles = 0;
    int finished = 0;
    std::vector<GroupOrderRow> rows;
    std::vector<std::string> failed;
    // Holds only the most recent cycle's summary.
    GroupOrderCycleSummary summary;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
};

class GroupOrderWatcherTest : public SimHostsTest {
protected:
    void LogIn()
    {
        // Stores a session cookie issued by the simulated merchant, which is what lets the
        // buyer-order lookups succeed.
        m_session->StoreCookieText(
            std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession());
    }
    std::size_t RequestsFor(const std::string& goods)
    {
        // Counts the group-order requests for one goods item, used to check how often a goods item
        // is asked.
        return sim().RequestsTo("/v2/goods/" + goods + "/local_group").size();
    }

    std::shared_ptr<PlatformSession> m_session = std::make_shared<PlatformSession>();
    // Declared after m_session, so the session exists when the watcher is built with it.
    GroupOrderWatcher m_watcher { m_session };
};

TEST_F(GroupOrderWatcherTest, TwoGoodsWithTwoOrdersEachGiveOrdinalsStarsAndBuyerOrders)
{
    LogIn();
    RowSink sink;
    // RunCycle runs one cycle on the test thread and returns its summary.
    const GroupOrderCycleSummary summary = m_watcher.RunCycle(sim_shop::kGroupShopId, sink);
    ASSERT_TRUE(summary.completed) << summary.error;
    ASSERT_EQ(sink.rows.size(), 4u);
    // "12" and "21" lie inside "1122" and "2211": only an exact test keeps them
    const std::vector<std::vector<std::string>> expected = {
        { "1", sim_shop::kGroupGoodsA, "小明", "红色 XL", SimBuyerOrderSn("501"), "11" },
        { "2", sim_shop::kGroupGoodsA, "小红", "蓝色 M", SimBuyerOrderSn("502"), "22" },
        { "1", sim_shop::kGroupGoodsB, "阿强", sim_group::kSpecWithBar, SimBuyerOrderSn("503"), "12" },
        { "2", sim_shop::kGroupGoodsB, "莉莉", "", "", "21" },
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const GroupOrderRow& row = sink.rows[i];
        const std::vector<std::string> got
            = { std::to_string(row.ordinal), row.goods_id, row.nickname, row.spec, row.order_sn, row.group_order_id };
        EXPECT_EQ(got, expected[i]) << "row " << i;
        // The star is set exactly on the first group order of each goods item.
        EXPECT_EQ(row.star, row.ordinal == 1) << "row " << i;
    }
    EXPECT_EQ(sink.rows[0].hours_left, "1.5");
    EXPECT_EQ(sink.rows[1].hours_left, "10");
    EXPECT_EQ(summary.rows, 4);
    EXPECT_EQ(sink.finished, 1);

    // The buyer of the first group order was asked once, for the first page of 20, with an Accept
    // header that includes image/webp.
    const auto buyer = sim().RequestsTo("/chats/unfinishedOrders/501");
    ASSERT_EQ(buyer.size(), 1u);
    EXPECT_NE(buyer[0].target.find("pageNo=1&pageSize=20"), std::string::npos);
    EXPECT_NE(buyer[0].Header("Accept").find("image/webp"), std::string::npos);
}

TEST_F(GroupOrderWatcherTest, EveryCycleListsOpenGroupOrdersAgain)
{
    RowSink sink;
    m_watcher.RunCycle(sim_shop::kGroupShopId, sink);
    m_watcher.RunCycle(sim_shop::kGroupShopId, sink);
    // Nothing is kept between cycles: the second lists the same four group orders again, giving
    // eight rows.
    EXPECT_EQ(sink.rows.size(), 8u);
    EXPECT_EQ(sink.cycles, 2);
}

TEST_F(GroupOrderWatcherTest, NotLoggedInShowsTheLoginHintAndGoesOn)
{
    RowSink sink;
    const GroupOrderCycleSummary summary = m_watcher.RunCycle(sim_shop::kGroupShopId, sink);
    ASSERT_TRUE(summary.completed);
    ASSERT_EQ(sink.rows.size(), 4u);
    for (const GroupOrderRow& row : sink.rows) {
        // Without a login the rows are still listed, with the login hint in place of spec and
        // order number.
        EXPECT_EQ(row.spec, "请登录拼多多");
        EXPECT_EQ(row.order_sn, "请登录拼多多");
    }
}

TEST_F(GroupOrderWatcherTest, RequestsPerGoodsAreBounded)
{
    struct Case {
        const char* shop;
        const char* goods;
        std::size_t requests;
        std::size_t rows;
    };
    // Shop, goods item, number of requests expected for it and rows expected from it.
    const Case cases[] = {
        { sim_shop::kQuietShopId, sim_shop::kTotalZeroGoods, 1, 0 }, // total 0
        { sim_shop::kQuietShopId, sim_shop::kNoTotalGoods, 1, 0 }, // no total
        { sim_shop::kStubbornShopId, sim_shop::kStubbornGoods, 2, 2 }, // total never reached: stops when nothing new
        { sim_shop::kEndlessShopId, sim_shop::kEndlessGoods, 20, 20 }, // always something new: 20 requests
        { sim_shop::kRepeatShopId, sim_shop::kGroupGoodsA, 2, 2 }, // listed twice: the second visit asks once
    };
    for (const Case& c : cases) {
        sim().ClearRequests();
        RowSink sink;
        const GroupOrderCycleSummary summary = m_watcher.RunCycle(c.shop, sink);
        EXPECT_TRUE(summary.completed) << c.goods;
        EXPECT_EQ(RequestsFor(c.goods), c.requests) << c.goods;
        std::size_t rows = 0;
        for (const GroupOrderRow& row : sink.rows)
            rows += row.goods_id == c.goods ? 1 : 0;
        EXPECT_EQ(rows, c.rows) << c.goods;
    }
}

TEST_F(GroupOrderWatcherTest, HoursLeftText)
{
    // A fixed now; each case's expiry is now plus the given seconds.
    const long long now = 1765000000;
    const std::pair<long long, const char*> cases[] = {
        { 5400, "1.5" },
        { 7200, "2" },
        { -1800, "-0.5" },
        { 0, "0" },
        { -100, "0" },
        { 179, "0" },
        { 180, "0.1" },
        { -180, "-0.1" },
        { 36000, "10" },
        { 3600 * 24 * 3 + 1, "72" },
        { 7380, "2.1" },
    };
    // Hours are rounded to one decimal and a trailing ".0" is dropped: 179 s is 0.0497 h, giving
    // "0"; 180 s is 0.05 h, giving "0.1"; 7380 s is 2.05 h, giving "2.1"; -100 s gives "0" with no
    // minus sign.
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(HoursLeftText(now + seconds, now), text) << seconds;
}

TEST_F(GroupOrderWatcherTest, StartChecksIntervalAndShop)
{
    struct Case {
        const char* interval;
        const char* shop;
        bool ok;
        const char* message;
        int period;
    };
    // The interval is in minutes and must be at least 3: "3" is 180,000 ms, and "2.9999" is
    // refused.
    const Case cases[] = {
        { "2", "200100", false, GroupOrderWatcher::kIntervalMessage, 0 },
        { "2.9999", "200100", false, GroupOrderWatcher::kIntervalMessage, 0 },
        { "abc", "200100", false, GroupOrderWatcher::kIntervalMessage, 0 },
        { "3", "200100", true, "", 180000 },
        { "5", "200100", true, "", 300000 },
        { "1e12", "200100", true, "", 2147483647 }, // no overflow: the longest period there is
        { "5", "", false, "店铺id未填写", 0 },
        { "5", "\r\n  \r\n", false, "店铺id未填写", 0 },
        { "5", "2001x0", false, "店铺ID填写错误", 0 },
        { "5", "../1", false, "店铺ID填写错误", 0 },
    };
    for (const Case& c : cases) {
        const GroupOrderStart interval = GroupOrderWatcher::CheckInterval(c.interval);
        const GroupOrderStart shop = GroupOrderWatcher::CheckShopId(c.shop);
        const bool ok = interval.ok && shop.ok;
        EXPECT_EQ(ok, c.ok) << c.interval << " " << c.shop;
        // The interval check's message wins when both checks fail.
        EXPECT_EQ(!interval.ok ? interval.message : shop.message, c.message) << c.interval << " " << c.shop;
        if (c.ok) {
            EXPECT_EQ(interval.period_ms, c.period) << c.interval;
        }
    }
    // refused starts send nothing
    sim().ClearRequests();
    auto sink = std::make_shared<RowSink>();
    // Start takes the shop id and then the interval text; a bad shop id is refused before any
    // request is sent.
    EXPECT_FALSE(m_watcher.Start({ "2001x0", "5" }, sink).ok);
    EXPECT_FALSE(m_watcher.Watching());
    EXPECT_TRUE(sim().Requests().empty());
}

TEST_F(GroupOrderWatcherTest, TickIsSkippedWhileACycleRunsAndStopEndsIt)
{
    auto sink = std::make_shared<RowSink>();
    // Every goods request is delayed 400 ms, so a cycle lasts long enough to be ticked into and
    // stopped.
    sim().SetFault("/v2/goods", Fault(SimFaultKind::Slow, 400));
    // The spaces around the shop id are trimmed before it is used and reported.
    const GroupOrderStart start = m_watcher.Start({ std::string(" ") + sim_shop::kGroupShopId + " ", "3" }, sink);
    ASSERT_TRUE(start.ok);
    EXPECT_EQ(start.shop_id, sim_shop::kGroupShopId);
    EXPECT_EQ(m_watcher.WatchedShop(), sim_shop::kGroupShopId);
    // The first cycle began with Start, so a tick now is skipped rather than queued.
    EXPECT_FALSE(m_watcher.Tick()); // the first cycle still runs
    ASSERT_TRUE(sink->WaitFinished(1));
    // Wait returns once the background cycle has ended, so the counts below are final.
    m_watcher.Wait();
    EXPECT_EQ(sink->cycles, 1);
    EXPECT_EQ(sink->rows.size(), 4u);

    // a tick after the cycle starts the next one; stop ends it in the middle, with no row after the stop
    ASSERT_TRUE(m_watcher.Tick());
    // 150 ms falls inside the first delayed request of the second cycle.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    m_watcher.Stop();
    // Takes the row count under the sink's lock, through the same comma-expression lock.
    const std::size_t rowsAtStop = [&] { return sink->Lock(), sink->rows.size(); }();
    m_watcher.Wait();
    EXPECT_EQ(sink->rows.size(), rowsAtStop);
    // A stopped cycle never reports itself finished, so the count stays at the first cycle's 1.
    EXPECT_EQ(sink->finished, 1);
    EXPECT_FALSE(m_watcher.Watching());
    EXPECT_FALSE(m_watcher.Tick());
    EXPECT_EQ(m_watcher.WatchedShop(), "");
}

TEST_F(GroupOrderWatcherTest, RejectedShopStopsWatching)
{
    auto sink = std::make_shared<RowSink>();
    // The start checks pass, because the shop id is only rejected by the platform once the cycle
    // runs.
    ASSERT_TRUE(m_watcher.Start({ sim_shop::kRejectedShopId, "5" }, sink).ok);
    ASSERT_TRUE(sink->WaitFinished(1));
    m_watcher.Wait();
    // A rejected shop ends watching entirely, not just the cycle.
    EXPECT_TRUE(sink->summary.rejected);
    EXPECT_EQ(sink->summary.error, "店铺ID填写错误");
    EXPECT_FALSE(m_watcher.Watching());
    EXPECT_TRUE(sink->rows.empty());
}

TEST_F(GroupOrderWatcherTest, EveryRefusalIsAFailureNeverAnEmptyList)
{
    LogIn();
    // No pause between requests, to keep the many cycles of this test short.
    m_watcher.SetPause(std::chrono::milliseconds(0));
    for (const RefusalCase& answer : RefusalCases()) {
        // the goods items' group orders: a verification demand ends the cycle as refused; any other answer
        // that does not read fails that goods item and says why
        sim().SetFault("/v2/goods/", answer.fault);
        sim().ClearRequests();
        RowSink sink;
        const GroupOrderCycleSummary summary = m_watcher.RunCycle(sim_shop::kGroupShopId, sink);
        EXPECT_TRUE(sink.rows.empty()) << answer.name;
        EXPECT_EQ(sink.finished, 1) << answer.name;
        // A refused cycle may not pass for a clean one: it is either incomplete or names failed
        // goods.
        EXPECT_FALSE(summary.completed && summary.failed_goods.empty()) << answer.name;
        EXPECT_EQ(summary.refused, answer.verification) << answer.name;
        if (answer.verification) {
            EXPECT_FALSE(summary.completed) << answer.name;
            EXPECT_EQ(summary.error, answer.message) << answer.name;
            // A verification refusal on goods A ends the cycle before goods B is asked.
            EXPECT_EQ(RequestsFor(sim_shop::kGroupGoodsB), 0u) << "the cycle stops asking once refused";
        } else {
            EXPECT_EQ(summary.failed_goods,
                (std::vector<std::string> { sim_shop::kGroupGoodsA, sim_shop::kGroupGoodsB }))
                << answer.name;
        }
        sim().ClearFaults();

        // the shop's goods listing: never "a shop without goods"
        sim().SetFault("/v2/mall", answer.fault);
        RowSink listing;
        const GroupOrderCycleSummary noList = m_watcher.RunCycle(sim_shop::kGroupShopId, listing);
        EXPECT_FALSE(noList.listed) << answer.name;
        EXPECT_FALSE(noList.error.empty()) << answer.name;
        EXPECT_EQ(noList.refused, answer.verification) << answer.name;
        sim().ClearFaults();

        // the buyers' open orders: the cells say the lookup failed (an expired login says "请登录拼多多")
        sim().SetFault("/chats", answer.fault);
        RowSink buyers;
        m_watcher.RunCycle(sim_shop::kGroupShopId, buyers);
        ASSERT_EQ(buyers.rows.size(), 4u) << answer.name;
        const char* cell = answer.fault.kind == SimFaultKind::LoginExpired ? "请登录拼多多" : "查询失败";
        EXPECT_EQ(buyers.rows[0].spec, cell) << answer.name;
        EXPECT_EQ(buyers.rows[0].order_sn, cell) << answer.name;
        sim().ClearFaults();
    }
    // a transport failure of one goods item: that goods item is named, the other still listed
    sim().SetFault(std::string("/v2/goods/") + sim_shop::kGroupGoodsA, Fault(SimFaultKind::Reset));
    RowSink sink;
    const GroupOrderCycleSummary summary = m_watcher.RunCycle(sim_shop::kGroupShopId, sink);
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(summary.failed_goods, std::vector<std::string> { sim_shop::kGroupGoodsA });
    EXPECT_EQ(sink.rows.size(), 2u);
}

TEST_F(GroupOrderWatcherTest, RowsCarryTheirJoinLinkAndABigShopSaysOnlyTheFirst500AreWatched)
{
    m_watcher.SetPause(std::chrono::milliseconds(0));
    RowSink sink;
    ASSERT_TRUE(m_watcher.RunCycle(sim_shop::kGroupShopId, sink).completed);
    ASSERT_FALSE(sink.rows.empty());
    EXPECT_EQ(sink.rows[0].join_link,
        GroupOrderWatcher::JoinGroupUrl(sink.rows[0].group_order_id, sim_shop::kGroupShopId));
    // A normal shop fits in one listing, so more_goods stays false.
    EXPECT_FALSE(m_watcher.RunCycle(sim_shop::kGroupShopId, sink).more_goods);

    RowSink big;
    const GroupOrderCycleSummary summary = m_watcher.RunCycle(sim_shop::kBigShopId, big);
    // A big shop is cut at 500 goods and more_goods says there were more.
    EXPECT_EQ(summary.goods, 500);
    EXPECT_TRUE(summary.more_goods);
}

TEST_F(GroupOrderWatcherTest, ShopNameAndMainPicture)
{
    const ShopName name = GroupOrderWatcher::FetchShopName(sim_shop::kGroupShopId);
    ASSERT_TRUE(name.ok) << name.error;
    EXPECT_EQ(name.name, sim_shop::kGroupShopName);

    const MainPicture picture = GroupOrderWatcher::FetchMainPicture(sim_shop::kGroupGoodsA);
    ASSERT_TRUE(picture.ok) << picture.error;
    // The picture bytes begin with "BM", the signature of a bitmap file.
    EXPECT_EQ(picture.bytes.substr(0, 2), "BM");
    // An id carrying extra query text is refused.
    EXPECT_FALSE(GroupOrderWatcher::FetchMainPicture("12&x=1").ok);
}

TEST_F(GroupOrderWatcherTest, ReadersKeepSpecAndOrderApartAndNeedTrue)
{
    const BuyerOrder withBar
        = ReadBuyerOrder(R"({"success":true,"result":{"orders":[{"orderSn":"1-2","spec":"a|b|c"}]}})");
    EXPECT_EQ(withBar.status, BuyerOrder::Status::Found);
    EXPECT_EQ(withBar.spec, "a|b|c");
    EXPECT_EQ(withBar.order_sn, "1-2");
    // An answer with success false and that error code reads as not logged in.
    EXPECT_EQ(ReadBuyerOrder(R"({"success":false,"errorCode":40001})").status, BuyerOrder::Status::NotLoggedIn);

    const GroupOrderAnswer answer
        = ReadGroupOrders(R"({"local_group":[{"group_order_id":"7","goods_id":"8","city_name":"c",)"
                          R"("nickname":"n","avatar":"a","expire_time":"99","uid":"5"}],"total":3})");
    ASSERT_EQ(answer.records.size(), 1u);
    EXPECT_EQ(answer.total, 3);
    EXPECT_EQ(answer.records[0].expire_time, 99);
    EXPECT_EQ(answer.records[0].uid, "5");
    // An answer without a total reads as total 0.
    EXPECT_EQ(ReadGroupOrders(R"({"local_group":[]})").total, 0);
}

} // namespace
} // namespace shangque::test

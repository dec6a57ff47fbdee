// The after-sales watcher against the simulator: a first pass over every page, a second pass adding
// nothing, paging by total, true Unix time in the request, records missing a field, "清空", exact
// membership, an expired login stopping the watcher, and failures that are not results.
#include "monitor/AfterSalesWatcher.h"
#include "SimAfterSales.h"
#include "SimHostsTest.h"
#include "RefusalAnswers.h"
#include "SimFaults.h"
#include "SimMerchant.h"
#include "web/PlatformSession.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace shangque::test {
namespace {

// Collects rows and the last pass summary under one mutex and wakes waiters after each pass. It is
// used directly with Poll on the test thread, and through a shared_ptr with Start, where the
// watcher calls it from its own thread.
class RefundSink : public AfterSalesSink {
public:
    // The comma keeps the temporary lock alive to the end of the full expression, so the push
    // happens under the mutex.
    void RowAdded(const RefundRow& row) override { Lock(), rows.push_back(row); }
    void PassFinished(const AfterSalesPassSummary& s) override
    {
        {
            auto lock = Lock();
            summary = s;
            ++passes;
        }
        // The waiters are notified after the lock is released, so a woken waiter can take the
        // mutex at once.
        m_done.notify_all();
    }
    bool WaitPasses(int count)
    {
        auto lock = Lock();
        // The wait gives up after 20 seconds and returns false, which the callers' ASSERTs turn
        // into a failure instead of a hang.
        return m_done.wait_for(lock, std::chrono::seconds(20), [&] { return passes >= count; });
    }
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }

    std::vector<RefundRow> rows;
    AfterSalesPassSummary summary;
    int passes = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
};

class AfterSalesWatcherTest : public SimHostsTest {
protected:
    // Resetting the merchant settings keeps one test's mall id from reaching the next.
    void TearDown() override
    {
        SimMerchant::Of(sim()).SetSettings({});
        SimHostsTest::TearDown();
    }
    // Sets the simulator's mall id and stores a freshly issued session cookie. Reading the shop
    // must then succeed and report that same mall id.
    void LogIn(const std::string& mall = sim_after_sales::kMallId)
    {
        SimMerchantSettings settings;
        settings.mall_id = mall;
        SimMerchant::Of(sim()).SetSettings(settings);
        m_session->StoreCookieText(
            std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession());
        ASSERT_TRUE(m_session->ReadShop().ok);
        ASSERT_EQ(m_session->MallId(), mall);
    }
    std::vector<nlohmann::json> Bodies()
    {
        std::vector<nlohmann::json> bodies;
        for (const SimRequestRecord& record : sim().RequestsTo("/mercury/afterSales/list"))
            bodies.push_back(nlohmann::json::parse(record.body, nullptr, false));
        return bodies;
    }

    std::shared_ptr<PlatformSession> m_session = std::make_shared<PlatformSession>();
    // Members are built in declaration order, so the session exists before the watcher is given
    // it.
    AfterSalesWatcher m_watcher { m_session };
};

// 120 applications are read in pages of 50 at offsets 0, 50 and 100. The window is 30 days
// (2592000 = 30 × 86400 seconds) ending within 30 seconds of the test's clock. The raw body has no
// spaces and starts with the numeric mallId followed by beginTime.
TEST_F(AfterSalesWatcherTest, FirstPassListsEveryApplicationOverThreePagesAndTheSecondAddsNothing)
{
    LogIn();
    RefundSink sink;
    const AfterSalesPassSummary first = m_watcher.Poll(sink);
    ASSERT_TRUE(first.completed) << first.message;
    // all 120, the newest included: the request's "now" is true Unix time
    ASSERT_EQ(sink.rows.size(), 120u);
    EXPECT_EQ(first.pages, 3);
    const auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    const long long now
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(bodies[page]["offset"], page * 50);
        EXPECT_EQ(bodies[page]["pageSize"], 50);
        EXPECT_EQ(bodies[page]["mallId"], 445566);
        EXPECT_EQ(bodies[page]["statusList"], nlohmann::json::array({ "1" }));
        EXPECT_NEAR(bodies[page]["endTime"].get<long long>(), now, 30);
        EXPECT_EQ(bodies[page]["endTime"].get<long long>() - bodies[page]["beginTime"].get<long long>(), 2592000);
    }
    const std::string raw = sim().RequestsTo("/mercury/afterSales/list")[0].body;
    EXPECT_EQ(raw.find(' '), std::string::npos);
    EXPECT_EQ(raw.rfind(R"({"mallId":445566,"beginTime":)", 0), 0u);
    EXPECT_NE(sim().RequestsTo("/mercury/afterSales/list")[0].Header("Content-Type").find("application/json"),
        std::string::npos);

    const RefundRow& row = sink.rows[0];
    EXPECT_EQ(row.number, 1);
    EXPECT_EQ(row.order_sn, SimAfterSalesOrderSn(sim_after_sales::kMallId, 0));
    EXPECT_EQ(row.user_name, "张三");
    EXPECT_EQ(row.amount, "19.9");
    EXPECT_EQ(row.goods_id, "300101");
    // 19 characters, as in "2017-12-11 13:00:00".
    EXPECT_EQ(row.applied_time.size(), 19u);
    EXPECT_EQ(sink.rows[119].number, 120);
    // application 7 has no phone: its own cell is empty and the next ones keep theirs
    EXPECT_EQ(sink.rows[7].user_phone, "");
    EXPECT_EQ(sink.rows[6].user_phone, "13800131006");
    EXPECT_EQ(sink.rows[8].user_phone, "13800131008");
    EXPECT_EQ(sink.rows[8].user_name, "赵六");

    sim().ClearRequests();
    RefundSink again;
    const AfterSalesPassSummary second = m_watcher.Poll(again);
    EXPECT_TRUE(second.completed);
    // The same order numbers come back on the second pass, so nothing is new.
    EXPECT_TRUE(again.rows.empty());

    // "清空": everything is new again
    m_watcher.Clear();
    RefundSink cleared;
    m_watcher.Poll(cleared);
    EXPECT_EQ(cleared.rows.size(), 120u);
    EXPECT_EQ(cleared.rows[0].number, 1);
}

// A mall with 49 applications takes one request. With 50, the watcher also asks for offset 50,
// which the simulator answers empty.
TEST_F(AfterSalesWatcherTest, PagesFollowTotal)
{
    const std::pair<const char*, std::vector<int>> cases[] = {
        { sim_after_sales::kMall49, { 0 } }, { sim_after_sales::kMall50, { 0, 50 } }, // the second page is empty
    };
    for (const auto& [mall, offsets] : cases) {
        LogIn(mall);
        sim().ClearRequests();
        // A fresh watcher for each mall keeps the orders seen for one mall from hiding the next
        // mall's.
        AfterSalesWatcher watcher(m_session);
        RefundSink sink;
        EXPECT_TRUE(watcher.Poll(sink).completed) << mall;
        std::vector<int> sent;
        for (const auto& body : Bodies())
            sent.push_back(body["offset"].get<int>());
        EXPECT_EQ(sent, offsets) << mall;
    }
}

TEST_F(AfterSalesWatcherTest, NewRowsByExactOrderNumberTwiceOnAPageTwice)
{
    RefundRecord a { "11", "1512968400000", "1990", "5", "n", "p" };
    RefundRecord b { "1", "1512968400", "100", "5", "n", "p" };
    // The fields are, in order, the order number, the time (in milliseconds for a, seconds for b),
    // the amount in cents, then the rest.
    EXPECT_EQ(m_watcher.TakeNew({ a }).size(), 1u);
    // "1" lies inside "11|": still new; a page holding it twice adds it twice
    const auto rows = m_watcher.TakeNew({ b, b, a });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 2);
    EXPECT_EQ(rows[1].number, 3);
    EXPECT_TRUE(m_watcher.TakeNew({ b }).empty());
}

TEST_F(AfterSalesWatcherTest, TimesAndAmounts)
{
    // Milliseconds and seconds give the same text. 1512968400 is 05:00 UTC, shown as 13:00 at
    // UTC+8.
    EXPECT_EQ(RefundTimeText("1512968400000"), RefundTimeText("1512968400"));
    EXPECT_EQ(RefundTimeText("1512968400"), "2017-12-11 13:00:00"); // China time
    EXPECT_EQ(RefundTimeText(""), "");
    const std::pair<const char*, const char*> amounts[]
        = { { "1990", "19.9" }, { "5", "0.05" }, { "100", "1" }, { "0", "0" }, { "", "" } };
    for (const auto& [cents, yuan] : amounts)
        EXPECT_EQ(RefundAmountText(cents), yuan) << cents;
}

// Without a login, Start refuses before any request and the watcher does not run.
TEST_F(AfterSalesWatcherTest, NotLoggedInIsRefusedWithoutARequest)
{
    auto sink = std::make_shared<RefundSink>();
    const auto start = m_watcher.Start(sink);
    EXPECT_FALSE(start.ok);
    EXPECT_EQ(start.message, "请先登录拼多多");
    EXPECT_FALSE(m_watcher.Watching());
    EXPECT_TRUE(sim().RequestsTo("/mercury/afterSales/list").empty());
}

TEST_F(AfterSalesWatcherTest, ExpiredSessionStopsTheWatcherWithTheMessage)
{
    LogIn();
    auto sink = std::make_shared<RefundSink>();
    // Ending the sessions after login makes the first pass meet the backend's expired-login
    // answer. The watcher stops itself, and Tick then runs nothing.
    SimMerchant::Of(sim()).EndSessions();
    ASSERT_TRUE(m_watcher.Start(sink).ok);
    ASSERT_TRUE(sink->WaitPasses(1));
    // Waiting for the pass to end makes the later checks see the watcher's final state.
    m_watcher.Wait();
    EXPECT_TRUE(sink->summary.error_answer);
    EXPECT_EQ(sink->summary.message, "退款监控错误：会话已过期");
    EXPECT_FALSE(m_watcher.Watching());
    EXPECT_FALSE(m_watcher.Tick());
    EXPECT_TRUE(sink->rows.empty());
}

TEST_F(AfterSalesWatcherTest, EveryRefusalIsAFailureNeverAnEmptyList)
{
    LogIn();
    // For each refusal, the pass fails with no rows, a prefixed message, and the refused flag set
    // as the case's verification says. Only an expired login stops the watcher. Stop resets it for
    // the next Start.
    for (const RefusalCase& refusal : RefusalCases()) {
        sim().SetFault("/mercury", refusal.fault);
        auto sink = std::make_shared<RefundSink>();
        ASSERT_TRUE(m_watcher.Start(sink).ok);
        ASSERT_TRUE(sink->WaitPasses(1));
        m_watcher.Wait();
        // the backend's own error answer (an expired login) ends the watch, as ever; the rest are failures
        const bool stops = refusal.fault.kind == SimFaultKind::LoginExpired;
        EXPECT_FALSE(sink->summary.completed) << refusal.name;
        EXPECT_TRUE(sink->rows.empty()) << refusal.name;
        EXPECT_EQ(sink->summary.message, stops ? "退款监控错误：会话已过期" : "退款查询失败：" + refusal.message)
            << refusal.name;
        EXPECT_EQ(sink->summary.refused, refusal.verification) << refusal.name;
        EXPECT_EQ(sink->summary.error_answer, stops) << refusal.name;
        EXPECT_EQ(m_watcher.Watching(), !stops) << refusal.name;
        m_watcher.Stop();
    }
    // the transport failures are failures too
    for (SimFaultKind kind : { SimFaultKind::Reset, SimFaultKind::TruncatedJson }) {
        sim().SetFault("/mercury", Fault(kind));
        RefundSink sink;
        const AfterSalesPassSummary summary = m_watcher.Poll(sink);
        EXPECT_TRUE(summary.failed) << SimFaultKindName(kind);
        EXPECT_TRUE(sink.rows.empty()) << SimFaultKindName(kind);
    }
}

// Every row carries the watcher's generation. Clear changes it, so the receiver can tell rows from
// before the clear.
TEST_F(AfterSalesWatcherTest, ClearStartsANewGenerationForRowsStillOnTheirWay)
{
    LogIn();
    RefundSink sink;
    m_watcher.Poll(sink);
    ASSERT_EQ(sink.rows.size(), 120u);
    const std::uint64_t before = sink.rows.front().generation;
    EXPECT_EQ(before, m_watcher.Generation());
    m_watcher.Clear();
    EXPECT_NE(m_watcher.Generation(), before); // the page drops the rows it has not shown yet
    RefundSink again;
    m_watcher.Poll(again);
    ASSERT_EQ(again.rows.size(), 120u);
    EXPECT_EQ(again.rows.front().generation, m_watcher.Generation());
    EXPECT_EQ(again.rows.front().number, 1);
}

// The slow answer keeps the first pass running, so Tick starts no second one. Stop does not cut
// that pass: it completes with all 120 rows, and exactly one pass is reported.
TEST_F(AfterSalesWatcherTest, TickSkippedWhileAPassRunsAndStopLetsItFinish)
{
    LogIn();
    sim().SetFault("/mercury", Fault(SimFaultKind::Slow, 300));
    auto sink = std::make_shared<RefundSink>();
    ASSERT_TRUE(m_watcher.Start(sink).ok);
    EXPECT_FALSE(m_watcher.Tick());
    m_watcher.Stop();
    ASSERT_TRUE(sink->WaitPasses(1));
    m_watcher.Wait();
    EXPECT_TRUE(sink->summary.completed);
    EXPECT_EQ(sink->rows.size(), 120u);
    EXPECT_EQ(sink->passes, 1);
    EXPECT_FALSE(m_watcher.Tick());
}

} // namespace
} // namespace shangque::test

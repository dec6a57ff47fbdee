// The pending-order list against the simulated merchant backend: pages, details, receiver line, money and
// times, and the runs that must end as failures rather than as an empty or short list.
#include "SimFaults.h"
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimOrders.h"
#include "backend/PendingOrders.h"
#include "web/PlatformSession.h"

#include <gtest/gtest.h>

#include <chrono>

namespace shangque::test {
namespace {

// Records every callback so a test can check what a run reported: rows in arrival order, each
// message, and how often the list was cleared and Finished fired; in these tests a failed run
// counts one Finished and a stopped run none.
struct CollectingSink : PendingOrdersSink {
    std::vector<PendingOrderRow> rows;
    std::vector<std::string> messages;
    int cleared = 0;
    int finished = 0;
    void ListCleared() override { ++cleared; }
    void RowAdded(const PendingOrderRow& row) override { rows.push_back(row); }
    void Message(const std::string& text) override { messages.push_back(text); }
    void Finished(const PendingOrdersSummary&) override { ++finished; }
};

class PendingOrdersTest : public SimHostsTest {
protected:
    // Each test starts from reset simulated orders and a session cookie freshly issued by the
    // simulated merchant, and the login check answers yes unless a test replaces it.
    void SetUp() override
    {
        SimHostsTest::SetUp();
        SimOrders::Of(sim()).Reset();
        session.StoreCookieText("PASS_ID=" + SimMerchant::Of(sim()).IssueSession());
        input.logged_in = [] { return true; };
    }
    void TearDown() override
    {
        // Resetting again here keeps order counts, failing orders and member names set by one test
        // from leaking into the next.
        SimOrders::Of(sim()).Reset();
        SimHostsTest::TearDown();
    }
    // A new PendingOrders over the fixture session for each call; the sink is the fixture's and
    // keeps whatever earlier calls collected.
    PendingOrdersSummary Run()
    {
        PendingOrders orders(session);
        return orders.FetchPendingOrders(input, sink);
    }

    PlatformSession session;
    PendingOrdersInput input;
    CollectingSink sink;
};

TEST(PendingOrdersRules, PageCountDropsTheFractionAndAddsOne)
{
    // Pages are total / 50 with the fraction dropped, plus one: 49 gives 0 + 1 = 1, 50 gives 1 + 1
    // = 2 and 100 gives 2 + 1 = 3, so an exact multiple of 50 still asks for one page past it.
    const std::pair<long long, int> cases[] = { { 0, 1 }, { 49, 1 }, { 50, 2 }, { 100, 3 }, { 120, 3 }, { 151, 4 } };
    for (const auto& [total, pages] : cases)
        EXPECT_EQ(PendingOrders::PageCountFor(total), pages) << total;
}

TEST(PendingOrdersRules, DetailFieldsBecomeCells)
{
    const std::string answer
        = R"({"success":true,"errorCode":1000000,"result":{"order_sn":"171211-123","pay_status":2,"goods_id":42,)"
          R"("spec":"红色","goods_number":2,"x":1,"order_amount":1990,"discount_amount":0,"pay_time":1512964800,)"
          R"("success_time":1512964800000,"y":0,"receive_name":"李 四,","receive_mobile":"1","province_id":1,)"
          R"("province_name":"重庆","city_id":2,"city_name":"重庆","district_id":3,"district_name":"渝中区",)"
          R"("shipping_address":"解放碑 8号，A座","memo":"","buyer_mobile":"13900000000"}})";
    const OrderDetailRead read = PendingOrders::ParseOrderDetail(answer, "171211-123");
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.rows.size(), 1u);
    const PendingOrderRow& row = read.rows[0];
    EXPECT_EQ(row.pay_time, "2017-12-11 12:00:00");
    EXPECT_EQ(row.success_time, "2017-12-11 12:00:00"); // milliseconds read as such
    // order_amount 1990 is in cents: 1990 / 100 = 19.9 with the trailing zero dropped, and a
    // discount of 0 shows as "0".
    EXPECT_EQ(row.amount, "19.9");
    EXPECT_EQ(row.discount, "0");
    EXPECT_EQ(row.quantity, "2");
    // The name loses its space and comma, the mobile is buyer_mobile rather than receive_mobile,
    // province and city each gain 市, the address loses its space and full-width comma, and the
    // order number closes the line, so commas only separate fields.
    EXPECT_EQ(row.receiver, "李四,13900000000,重庆市 重庆市 渝中区 解放碑8号A座,171211-123");

    // Ordinary provinces gain 省, while the four names looped below gain 市.
    EXPECT_EQ(PendingOrders::ProvinceText("浙江"), "浙江省");
    for (const char* city : { "北京", "上海", "天津", "重庆" })
        EXPECT_EQ(PendingOrders::ProvinceText(city), std::string(city) + "市");

    // success code without the usual shape: a row with the order number, every other cell "查询失败"
    const OrderDetailRead bare = PendingOrders::ParseOrderDetail(R"({"errorCode":1000000,"result":{}})", "9-9");
    // ok only says the platform answered with its success code; readable is what tells the caller
    // the fields could not be read.
    ASSERT_TRUE(bare.ok);
    EXPECT_FALSE(bare.readable);
    ASSERT_EQ(bare.rows.size(), 1u);
    // The first cell is the row number, not yet assigned here, and the fifth is the order number
    // passed in.
    EXPECT_EQ(bare.rows[0].Cells(), (std::array<std::string, 10> { "0", "查询失败", "查询失败", "查询失败", "9-9",
                                        "查询失败", "查询失败", "查询失败", "查询失败", "查询失败" }));
    // An error code other than 1000000, or an empty answer, gives ok false instead of a
    // placeholder row.
    EXPECT_FALSE(PendingOrders::ParseOrderDetail(R"({"errorCode":40001,"order_sn":"1-1"})", "1-1").ok);
    EXPECT_FALSE(PendingOrders::ParseOrderDetail("", "1-1").ok);
}

TEST_F(PendingOrdersTest, ListsEveryOrderOnceWithItsDetails)
{
    // The default simulator holds 120 orders, with order 2 listed twice and order 4 missing its
    // buyer mobile.
    const PendingOrdersSummary summary = Run();
    EXPECT_EQ(summary.total, 120);
    ASSERT_TRUE(summary.completed);
    EXPECT_EQ(sim().RequestsTo("/mars/shop/orderList").size(), 3u); // 120 orders: pages 1 to 3
    // The row count equals the total because the repeated order is kept once, not added again.
    ASSERT_EQ(sink.rows.size(), 120u);                             // order 2 was listed twice
    EXPECT_EQ(sink.messages, std::vector<std::string> { "完成，共 120 单（1 单详情查询失败）" });
    EXPECT_EQ(summary.unreadable, 1);
    // Whole() is false because one detail could not be read, even though the run completed.
    EXPECT_FALSE(summary.Whole());
    EXPECT_EQ(sink.finished, 1);
    for (int i = 0; i < 120; ++i) {
        // number counts from 1 in list order and matches the simulator's numbering of order
        // numbers.
        EXPECT_EQ(sink.rows[i].number, i + 1);
        EXPECT_EQ(sink.rows[i].order_sn, SimOrders::OrderSn(i + 1));
    }
    const PendingOrderRow& first = sink.rows[0];
    EXPECT_EQ(first.receiver, "张三,13800000001,北京市 北京市 朝阳区 1号2楼," + SimOrders::OrderSn(1));
    EXPECT_EQ(first.amount, "29.95");
    EXPECT_EQ(first.pay_time, "2025-12-12 08:41:01");
    // order 2 sends milliseconds; its times read like the others
    EXPECT_EQ(sink.rows[1].pay_time, "2025-12-12 08:42:02");
    EXPECT_EQ(sink.rows[2].discount, "3");
    // order 4 has an empty buyer mobile: kept as a row with its number, its cells saying the detail failed
    EXPECT_EQ(sink.rows[3].order_sn, SimOrders::OrderSn(4));
    EXPECT_EQ(sink.rows[3].receiver, "查询失败");
    EXPECT_EQ(sink.rows[3].pay_time, "查询失败");
}

TEST_F(PendingOrdersTest, AsksForTheLastThirtyDaysUpToTrueNow)
{
    // No orders and a zero now_unix: the run must still ask for one page and take its end time
    // from the system clock.
    SimOrders::Of(sim()).SetOrderCount(0);
    input.now_unix = 0;
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    ASSERT_TRUE(Run().completed);
    const auto pages = sim().RequestsTo("/mars/shop/orderList");
    ASSERT_EQ(pages.size(), 1u); // no orders: one page
    EXPECT_EQ(sink.messages, std::vector<std::string> { "完成，共 0 单" });
    const std::string& body = pages[0].body;
    // 16 and 18 are the lengths of confirmEndTime": and confirmStartTime":, so each stoll parses
    // the number right after its key.
    const long long end = std::stoll(body.substr(body.find("confirmEndTime\":") + 16));
    const long long start = std::stoll(body.substr(body.find("confirmStartTime\":") + 18));
    // The end must fall within 5 seconds after the clock reading taken before the run, so a zero
    // now_unix never goes out as the end time.
    EXPECT_GE(end, before);
    EXPECT_LE(end, before + 5);
    // 2592000 seconds is 30 × 86400, thirty days.
    EXPECT_EQ(end - start, 2592000);
    EXPECT_NE(body.find(R"("pageNumber":1,"pageSize":50})"), std::string::npos);
}

TEST_F(PendingOrdersTest, FailuresAreNeverReportedAsDone)
{
    // Each case arranges one failure and names the single message and the number of rows delivered
    // before it; an empty message means only the message's start is checked.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::size_t rowsBefore;
        std::string message;
    };
    const Case cases[] = {
        { "expired login", [this] { session.StoreCookieText("PASS_ID=gone"); }, 0, "获取失败。平台拒绝：会话已过期" },
        { "list error page", [] { sim().SetFault("/mars/shop/orderList", Fault(SimFaultKind::Http500)); }, 0,
            "获取失败。服务器返回错误 500" },
        { "failing detail", [] { SimOrders::Of(sim()).SetFailingOrder(5); }, 4,
            "获取失败。订单 " + SimOrders::OrderSn(5) + "：平台拒绝：订单不存在" },
        { "detail cut off", [] { sim().SetFault("/mars/shop/orderDetail", Fault(SimFaultKind::Reset)); }, 0, "" },
        // the list says three orders, but its items name the order number otherwise
        { "unreadable items",
            [] {
                // With the member renamed, none of the four listed items yields an order number.
                SimOrders::Of(sim()).SetOrderCount(3);
                SimOrders::Of(sim()).SetOrderSnMember("orderSn");
            },
            0, "获取失败。平台显示 3 单，第1页的 4 个订单读不到订单号" }, // order 2 is listed twice
        // a huge total over empty pages: one page, then the failure
        { "huge total, no orders",
            [] {
                // No orders on any page under a reported total of five million; unlike the
                // 60-order test below, an empty first page fails the run.
                SimOrders::Of(sim()).SetOrderCount(0);
                SimOrders::Of(sim()).SetReportedTotal(5000000);
            },
            0, "获取失败。平台显示 5000000 单，第1页没有订单" },
    };
    for (const Case& c : cases) {
        // SetUp again gives each case fresh simulated orders and a newly issued cookie, which also
        // undoes the expired cookie of the first case; SetUp does not touch the sink, so it is
        // emptied by hand.
        SetUp();
        sink = {};
        c.arrange();
        const PendingOrdersSummary summary = Run();
        EXPECT_FALSE(summary.completed) << c.name;
        ASSERT_EQ(sink.messages.size(), 1u) << c.name;
        if (c.message.empty()) {
            // The tail of a cut-off message varies, so only its start, naming order 1, is
            // compared.
            EXPECT_EQ(sink.messages[0].rfind("获取失败。订单 " + SimOrders::OrderSn(1) + "：没有收到平台的回答", 0), 0u)
                << sink.messages[0];
        } else {
            EXPECT_EQ(sink.messages[0], c.message) << c.name;
        }
        // Rows delivered before the failure stay in the sink; only the failing-detail case has
        // any, orders 1 to 4.
        EXPECT_EQ(sink.rows.size(), c.rowsBefore) << c.name;
        // A failed run still calls Finished exactly once.
        EXPECT_EQ(sink.finished, 1) << c.name;
        // Resets orders before the next case's SetUp; the framework calls TearDown once more after
        // the test body.
        TearDown();
    }
}

TEST_F(PendingOrdersTest, HugeTotalEndsAtTheFirstPageWithoutOrdersAndSaysHowManyWereRead)
{
    // 60 real orders under a reported total of 5000000, which PageCountFor would turn into 5000000
    // / 50 + 1 = 100001 pages.
    SimOrders::Of(sim()).SetOrderCount(60);
    SimOrders::Of(sim()).SetReportedTotal(5000000);
    const PendingOrdersSummary summary = Run();
    // Unlike an empty first page, an empty page after orders were read ends the run as completed.
    ASSERT_TRUE(summary.completed);
    EXPECT_EQ(sim().RequestsTo("/mars/shop/orderList").size(), 3u); // 50, 10, then the empty page
    EXPECT_EQ(sink.rows.size(), 60u);
    EXPECT_EQ(sink.messages,
        std::vector<std::string> { "完成，共 60 单（平台显示 5000000 单，读到 60 单；1 单详情查询失败）" });
    EXPECT_FALSE(summary.Whole());
}

TEST_F(PendingOrdersTest, StopEndsTheRunAtOnceKeepingTheRowsSoFar)
{
    std::stop_source stop;
    // Requests the stop from inside the third RowAdded, so it lands while the run is still
    // fetching details.
    struct StoppingSink : CollectingSink {
        std::stop_source* stop = nullptr;
        void RowAdded(const PendingOrderRow& row) override
        {
            CollectingSink::RowAdded(row);
            if (rows.size() == 3)
                stop->request_stop();
        }
    } stopping;
    // The pointer must be set before the run starts, since RowAdded dereferences it.
    stopping.stop = &stop;
    PendingOrders orders(session);
    // The overload taking a stop token; Run() passes none.
    const PendingOrdersSummary summary = orders.FetchPendingOrders(input, stopping, stop.get_token());
    EXPECT_FALSE(summary.completed);
    EXPECT_EQ(stopping.rows.size(), 3u);
    EXPECT_TRUE(stopping.messages.empty()); // neither "完成" nor a failure
    EXPECT_EQ(stopping.finished, 0);
    // Only the three details behind the delivered rows were requested, so no further detail was
    // fetched after the stop.
    EXPECT_EQ(sim().RequestsTo("/mars/shop/orderDetail").size(), 3u);
}

TEST_F(PendingOrdersTest, NotLoggedInSendsNothing)
{
    // A false login answer ends the run with the login prompt before any request is made.
    input.logged_in = [] { return false; };
    const PendingOrdersSummary summary = Run();
    EXPECT_TRUE(summary.not_logged_in);
    EXPECT_FALSE(summary.completed);
    EXPECT_EQ(sink.messages, std::vector<std::string> { "请先登录" });
    EXPECT_TRUE(sim().Requests().empty());
}

TEST_F(PendingOrdersTest, DetailsFetchedSeveralAtATimeKeepTheirOrder)
{
    SimOrders::Of(sim()).SetOrderCount(23);
    // Four details in flight at once over 23 orders, which does not divide evenly by four; rows
    // must still arrive in list order.
    input.detail_parallelism = 4;
    ASSERT_TRUE(Run().completed);
    ASSERT_EQ(sink.rows.size(), 23u);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(sink.rows[i].order_sn, SimOrders::OrderSn(i + 1));
}

} // namespace
} // namespace shangque::test

// --notify on the watchers' commands: one masked, signed message per pass through the simulator's robot,
// and the competitor samples' growth threshold.
#include "CliSimTest.h"
#include "SimGoods.h"
#include "SimMerchant.h"
#include "SimRobots.h"
#include "SimShop.h"
#include "SimAfterSales.h"
#include "SimFaults.h"
#include "notify/AlertMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace shangque::test {
namespace {

int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class WatcherAlertsTest : public CliSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override
    {
        return { "public_api", "old_public_api", "merchant", "mobile_web" };
    }
    void SetUp() override
    {
        CliSimTest::SetUp();
        SimRobots::Clear();
        SimRobots::SetSecret("shop", "SECshop");
        WriteFileBytes(dir / "setsoft.ini",
            "[notify]\r\ndingtalk_webhook=" + sim().BaseUrl()
                + "/robot/send?access_token=shop\r\n"
                  "dingtalk_secret=SECshop\r\ncompetitor_growth=1\r\n");
        ::chmod((dir / "setsoft.ini").c_str(), 0600);
        WriteFileBytes(dir / "cookies",
            std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession() + "\n");
        ::chmod((dir / "cookies").c_str(), 0600);
    }
    void TearDown() override
    {
        SimRobots::Clear();
        CliSimTest::TearDown();
    }
    // With the logged-in cookies and --notify.
    std::vector<std::string> AlertArgs(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "--cookies-file", (dir / "cookies").string(), "--notify" });
        return Args(args);
    }
    CliRun Run(const std::vector<std::string>& args) { return RunCliProcess(AlertArgs(args)); }
};

TEST_F(WatcherAlertsTest, RefundsSendOneSignedMaskedMessagePerPass)
{
    const CliRun run = Run({ "refunds" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].signed_ok);
    EXPECT_EQ(received[0].content.rfind("【商鹊】新退款申请 120 条\n1. 订单号 201212-445566000000 宝贝id ", 0), 0u)
        << received[0].content;
    EXPECT_TRUE(std::regex_search(received[0].content, std::regex(" 138\\*{4}\\d{4}")));
    // no whole phone number (the simulator's are 1380013xxxx); order numbers are long digit runs of their own
    EXPECT_FALSE(std::regex_search(received[0].content, std::regex("1380013\\d{4}"))) << received[0].content;
    // the whole names and phones stay in the table on standard output
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\\t\\d{11}\\t")));
}

TEST_F(WatcherAlertsTest, RefundsWatchAlertsFromTheFirstPassAndWaitsForDeliveryOnASignal)
{
    CliChild child(AlertArgs({ "refunds", "--watch" }));
    ASSERT_TRUE(child.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SimRobots::Received().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(child.Stop(SIGINT).exitCode, 0);
    const auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].signed_ok);
    EXPECT_EQ(received[0].content.rfind("【商鹊】新退款申请 120 条", 0), 0u);
}

TEST_F(WatcherAlertsTest, GroupOrdersAndCompetitorGrowthAlert)
{
    CliRun run = Run({ "group-orders", "--shop", sim_shop::kGroupShopId });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].content.rfind("【商鹊】新开团 ", 0), 0u) << received[0].content;

    // the first sample has nothing to grow from; a later one alerts when sales grew by the threshold (1),
    // naming the goods item by id and title with its sales before and after
    SimRobots::Clear();
    run = Run({ "competitor-sample", "880001", sim_goods::kGrowingId });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(SimRobots::Received().empty());
    run = Run({ "competitor-sample", "880001", sim_goods::kGrowingId });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(std::regex_search(received[0].content,
        std::regex("^【商鹊】对手销量增长\n宝贝id 880106 款式80106 新款热卖 销量 (\\d+) → (\\d+)（\\+3）")))
        << received[0].content;
    EXPECT_EQ(received[0].content.find("880001"), std::string::npos); // its sales stayed the same
}

TEST_F(WatcherAlertsTest, ASecondRunNeverAlertsTheSameGroupOrdersOrRefundsAgain)
{
    // the global options may come after the command too
    CliRun run = RunCliProcess(Args({ "group-orders", "--shop", sim_shop::kGroupShopId, "--notify" }));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    const std::string& groups = received[0].content;
    EXPECT_EQ(groups.rfind("【商鹊】新开团 4 个\n1. 开团单号 11 宝贝id 300101 剩余1.5小时 买家 小* 参团链接 ", 0), 0u)
        << groups;
    EXPECT_NE(groups.find("/group500.html?group_order_id=11&cid=nogroup_expire_mms_200100"), std::string::npos);

    run = Run({ "refunds" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    received = SimRobots::Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_NE(received[1].content.find("订单号 201212-445566000000 宝贝id 300101"), std::string::npos);

    // the next run lists everything again, and alerts nothing
    SimRobots::Clear();
    SimRobots::SetSecret("shop", "SECshop");
    run = Run({ "group-orders", "--shop", sim_shop::kGroupShopId });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), 5);
    run = Run({ "refunds" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), 121);
    EXPECT_TRUE(SimRobots::Received().empty());
}

TEST_F(WatcherAlertsTest, AnAlertNotDeliveredIsSentByTheNextRun)
{
    SimRobots::Script("shop", { "badtoken" }); // refused for good: no try again
    CliRun run = Run({ "refunds" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("提醒发送失败：钉钉机器人，新退款申请"), std::string::npos) << run.err;
    const std::string first = SimAfterSalesOrderSn(sim_after_sales::kMallId, 0);
    EXPECT_FALSE(AlertMemory(dir / AlertMemory::kFileName).Knows(AlertMemory::kRefund, first));

    SimRobots::Clear();
    SimRobots::SetSecret("shop", "SECshop");
    run = Run({ "refunds" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].content.rfind("【商鹊】新退款申请 120 条\n1. 订单号 " + first + " ", 0), 0u);

    // delivered now: the third run sends nothing
    SimRobots::Clear();
    SimRobots::SetSecret("shop", "SECshop");
    run = Run({ "refunds" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(SimRobots::Received().empty());
}

TEST_F(WatcherAlertsTest, HundredTwentyRefundsReachWeComWholeWithinItsLimit)
{
    WriteFileBytes(dir / "setsoft.ini", "[notify]\r\nwecom_webhook=" + sim().BaseUrl() + "/cgi-bin/webhook/send?key=shop\r\n");
    const CliRun run = Run({ "refunds" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto received = SimRobots::Received();
    ASSERT_GT(received.size(), 1u);
    std::string all;
    for (const SimRobotMessage& message : received) {
        EXPECT_EQ(message.robot, "wecom");
        EXPECT_EQ(message.errcode, 0);
        EXPECT_LE(message.content.size(), 2048u);
        all += message.content;
    }
    for (int k = 0; k < sim_after_sales::kMallRecords; ++k) {
        const std::string order = SimAfterSalesOrderSn(sim_after_sales::kMallId, k);
        EXPECT_NE(all.find("订单号 " + order + " "), std::string::npos) << order;
    }
    EXPECT_EQ(all.find("…"), std::string::npos);
}

TEST_F(WatcherAlertsTest, ASecondSignalEndsTheWaitForDeliveryAtOnce)
{
    // a robot that answers only after the program would have given up waiting
    sim().SetFault("/robot/send", Fault(SimFaultKind::Slow, 8000));
    CliChild child(AlertArgs({ "refunds", "--watch" }));
    ASSERT_TRUE(child.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Lines(child.Out()) < 121 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    child.Signal(SIGINT);
    // the first one ends the watch; the alert is still on its way, and the program says what it waits for
    const auto said = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (child.Err().find("再按 Ctrl+C 放弃等待") == std::string::npos && std::chrono::steady_clock::now() < said)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(child.Err().find("正在等待 1 条提醒送达"), std::string::npos) << child.Err();
    EXPECT_TRUE(child.Running());
    const CliRun run = child.Stop(SIGINT);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("1 条提醒未送达"), std::string::npos) << run.err;
    sim().ClearFaults();
    // given up before the robot answered: the next run sends the refunds again
    EXPECT_FALSE(AlertMemory(dir / AlertMemory::kFileName)
                     .Knows(AlertMemory::kRefund, SimAfterSalesOrderSn(sim_after_sales::kMallId, 0)));
}

} // namespace
} // namespace shangque::test

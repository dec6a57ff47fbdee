// --notify on the watchers' commands: one masked, signed message per pass through the simulator's robot,
// and the competitor samples' growth threshold.
#include "CliSimTest.h"
#include "SimGoods.h"
#include "SimMerchant.h"
#include "SimRobots.h"
#include "SimShop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace shangque::test {
namespace {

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
    EXPECT_EQ(received[0].content.rfind("【商鹊】新退款申请 120 条\n1. 宝贝id ", 0), 0u) << received[0].content;
    EXPECT_TRUE(std::regex_search(received[0].content, std::regex("\\d{3}\\*{4}\\d{4}")));
    EXPECT_FALSE(std::regex_search(received[0].content, std::regex("\\d{11}"))) << received[0].content;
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

} // namespace
} // namespace shangque::test

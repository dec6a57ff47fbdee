// Yesterday's goods traffic against the simulated merchant backend: the rows, the rates as percent, and
// the answers that are failures rather than an empty shop.
#include "SimFaults.h"
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimShopData.h"
#include "backend/ShopDailyData.h"
#include "web/PlatformSession.h"

#include <gtest/gtest.h>

namespace shangque::test {
namespace {

class ShopDailyDataTest : public SimHostsTest {
protected:
    void SetUp() override
    {
        SimHostsTest::SetUp();
        SimShopData::Of(sim()).SetGoodsCount(120);
        session.StoreCookieText("PASS_ID=" + SimMerchant::Of(sim()).IssueSession());
    }
    PlatformSession session;
};

TEST(ShopDailyDataRules, RatesMoveTheDecimalPointTwoPlaces)
{
    const std::pair<const char*, const char*> cases[] = {
        { "0.0525", "5.25" }, { "0.07", "7" }, { "0.29", "29" }, { "0", "0" }, { "1", "100" }, { "0.005", "0.5" },
        { "0.123456789", "12.3456789" }, { "1.5", "150" }, { "5.25E-4", "0.0525" }, { "0.0", "0" },
        { "null", "" }, { "", "" }, { "0.1.2", "" }, { "-0.02", "-2" },
    };
    for (const auto& [sent, shown] : cases)
        EXPECT_EQ(ShopDailyData::RateAsPercent(sent), shown) << sent;
}

TEST(ShopDailyDataRules, AnswersWithoutSuccessOrListAreFailures)
{
    const std::pair<const char*, const char*> cases[] = {
        { R"({"success":false,"errorCode":40001,"errorMsg":"会话已过期"})", "会话已过期" },
        { R"({"success":true,"result":null})", "获取失败。" },
        { "<html>busy</html>", "获取失败。" },
        { "", "获取失败。" },
    };
    for (const auto& [answer, message] : cases) {
        const ShopDataRead read = ShopDailyData::ParseTrafficAnswer(answer);
        EXPECT_FALSE(read.ok) << answer;
        EXPECT_EQ(read.message, message) << answer;
    }
    const ShopDataRead empty = ShopDailyData::ParseTrafficAnswer(R"({"success":true,"result":{"goodsDetailList":[]}})");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.rows.empty());
}

TEST_F(ShopDailyDataTest, ReadsTheTopHundredGoods)
{
    ShopDailyData data(session);
    const ShopDataRead read = data.ReadYesterdayData();
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_EQ(read.rows.size(), 100u);
    EXPECT_EQ(read.rows[0].Cells(), (std::array<std::string, 9> { "1", "990001", "演示宝贝 夏季新款 1", "5", "7", "1654",
                                       "4963", "1", "2026-12-12" }));
    EXPECT_EQ(read.rows[5].rate, "5.25");
    EXPECT_EQ(read.rows[99].number, 100);
    const auto sent = sim().RequestsTo("/saturn/goods/traffic/days/detail");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, ShopDailyData::kRequestBody);
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/json; charset=UTF-8");
}

TEST_F(ShopDailyDataTest, ExpiredLoginAndErrorPagesAreReportedAsSuch)
{
    session.StoreCookieText("PASS_ID=expired");
    ShopDailyData data(session);
    ShopDataRead read = data.ReadYesterdayData();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message, "会话已过期，请重新登录");

    sim().SetFault("/saturn", Fault(SimFaultKind::Http500));
    read = data.ReadYesterdayData();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message.rfind("获取失败。", 0), 0u) << read.message;
}

} // namespace
} // namespace shangque::test

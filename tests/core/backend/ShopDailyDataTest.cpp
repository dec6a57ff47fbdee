// Yesterday's goods traffic against the simulated merchant backend: the rows, the rates as percent, and
// the answers that are failures rather than an empty shop.
#include "SimFaults.h"
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimShopData.h"
#include "TempDir.h"
#include "backend/ShopDailyData.h"
#include "backend/ShopDataHistory.h"
#include "web/PlatformSession.h"

#include <gtest/gtest.h>

#include <tuple>

namespace shangque::test {
namespace {

// Each test starts from freshly reset simulated shop data and a session that holds a PASS_ID
// cookie newly issued by the simulated merchant. The parsing rules below use plain TEST because
// they never touch the simulator.
class ShopDailyDataTest : public SimHostsTest {
protected:
    void SetUp() override
    {
        SimHostsTest::SetUp();
        // The reset comes first so that a stat date changed by an earlier test, as
        // HistoryKeepsOneRowPerGoodsAndDate does, never reaches the next one.
        SimShopData::Of(sim()).Reset();
        session.StoreCookieText("PASS_ID=" + SimMerchant::Of(sim()).IssueSession());
    }
    PlatformSession session;
};

// RateAsPercent shifts the decimal point of the sent text two places right and drops trailing
// zeros, so "0.0525" becomes "5.25" and "0.07" becomes "7". The exponent form works too ("5.25E-4"
// gives "0.0525"), and a negative keeps its sign. Text that is not one number ("null", empty,
// "0.1.2") gives an empty string, never "0".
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
    // Each case pairs a body with an HTTP status. A refusal quotes the platform's errorMsg, while
    // a null result and an empty body both count as unrecognised content. An HTML page asking for
    // verification gets its own message, and a non-200 status wins even over a body that would
    // parse as an empty list.
    const std::tuple<const char*, int, const char*> cases[] = {
        { R"({"success":false,"errorCode":40001,"errorMsg":"会话已过期"})", 200, "获取失败。平台拒绝：会话已过期" },
        { R"({"success":true,"result":null})", 200, "获取失败。平台返回了无法识别的内容" },
        { "<html>请输入验证码</html>", 200, "获取失败。平台要求验证" },
        { "", 200, "获取失败。平台返回了无法识别的内容" },
        { R"({"success":true,"result":{"goodsDetailList":[]}})", 502, "获取失败。服务器返回错误 502" },
    };
    for (const auto& [answer, status, message] : cases) {
        const ShopDataRead read = ShopDailyData::ParseTrafficAnswer(answer, status);
        EXPECT_FALSE(read.ok) << answer;
        EXPECT_EQ(read.message, message) << answer;
    }
    // A successful answer with an empty goodsDetailList is an ok read with no rows: an empty shop,
    // not a failure.
    const ShopDataRead empty = ShopDailyData::ParseTrafficAnswer(R"({"success":true,"result":{"goodsDetailList":[]}})");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.rows.empty());
}

// Each element is read on its own: an extra or a null member never moves values between goods items,
// and an element without what it needs fails the read instead of vanishing.
TEST(ShopDailyDataRules, ElementsAreReadOneByOne)
{
    // Builds one goodsDetailList element with the id used as goodsId and in the name; extra is
    // spliced in just before the closing brace.
    auto item = [](const std::string& id, const std::string& extra) {
        return R"({"statDate":"2026-12-12","goodsId":)" + id + R"(,"goodsSn":"1","goodsStatus":1,"goodsName":"宝贝)" + id
            + R"(","thumbUrl":"","catId1":"1","goodsUv":10,"goodsPv":20,"payOrdCnt":1,"goodsVcr":0.0525,)"
              R"("pctGoodsVcr":0.5,"avgGoodsVcr":0.07,"isPgvAbove":1)"
            + extra + "}";
    };
    auto answer = [](const std::string& items) {
        return R"({"success":true,"result":{"goodsDetailList":[)" + items + "]}}";
    };
    // The extra newMember values are an array in one element and an object in the other, and both
    // must be skipped without shifting later values.
    const std::string withExtra = item("1", R"(,"newMember":[1,2])") + "," + item("2", R"(,"newMember":{})");
    ShopDataRead read = ShopDailyData::ParseTrafficAnswer(answer(withExtra));
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_EQ(read.rows.size(), 2u);
    // Cells order, as this row shows: row number, goods id, name, avgGoodsVcr as percent ("7"),
    // goodsVcr as percent ("5.25"), visitors, views, paid orders, stat date.
    EXPECT_EQ(read.rows[1].Cells(),
        (std::array<std::string, 9> { "2", "2", "宝贝2", "7", "5.25", "10", "20", "1", "2026-12-12" }));

    std::string nulled = item("1", "");
    // The replace lengths, 14 here and 18 next, are exactly the lengths of the matched text, so
    // only the value turns into null.
    nulled.replace(nulled.find(R"("isPgvAbove":1)"), 14, R"("isPgvAbove":null)");
    nulled.replace(nulled.find(R"("avgGoodsVcr":0.07)"), 18, R"("avgGoodsVcr":null)");
    read = ShopDailyData::ParseTrafficAnswer(answer(nulled + "," + item("2", "")));
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_EQ(read.rows.size(), 2u);
    // peer_rate comes from avgGoodsVcr, so a null there must stay empty for this element alone.
    EXPECT_EQ(read.rows[0].peer_rate, ""); // its own null, not the next item's rate
    EXPECT_EQ(read.rows[0].rate, "5.25");
    EXPECT_EQ(read.rows[1].goods_id, "2");

    std::string missing = item("3", "");
    // Removes "goodsUv":10, (13 characters) so the third item lacks its visitor count.
    missing.replace(missing.find(R"("goodsUv":10,)"), 13, "");
    // Three elements: one complete, one without goodsUv and a bare string. Two of the three cannot
    // be read, so the whole read fails with no partial rows, and the message counts 2 of 3.
    read = ShopDailyData::ParseTrafficAnswer(answer(item("1", "") + "," + missing + "," + R"("x")"));
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.rows.empty());
    EXPECT_EQ(read.message, "获取失败。2个宝贝的数据无法读取（共3个）");
}

TEST_F(ShopDailyDataTest, ReadsTheTopHundredGoods)
{
    ShopDailyData data(session);
    const ShopDataRead read = data.ReadYesterdayData();
    ASSERT_TRUE(read.ok) << read.message;
    // The simulator serves exactly one hundred goods.
    ASSERT_EQ(read.rows.size(), 100u);
    EXPECT_EQ(read.rows[0].Cells(), (std::array<std::string, 9> { "1", "990001", "演示宝贝 夏季新款 1", "5", "7", "1654",
                                       "4963", "1", "2026-12-12" }));
    EXPECT_EQ(read.rows[5].rate, "5.25");
    // Row numbers are 1-based, so the last of 100 rows is number 100.
    EXPECT_EQ(read.rows[99].number, 100);
    const auto sent = sim().RequestsTo("/saturn/goods/traffic/days/detail");
    ASSERT_EQ(sent.size(), 1u);
    // One POST carries the fixed request body with a JSON content type.
    EXPECT_EQ(sent[0].body, ShopDailyData::kRequestBody);
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/json; charset=UTF-8");
}

TEST_F(ShopDailyDataTest, ExpiredLoginAndErrorPagesAreReportedAsSuch)
{
    // Overwriting the cookie makes the simulated merchant refuse, and the message adds the
    // re-login hint to the platform's reason.
    session.StoreCookieText("PASS_ID=expired");
    ShopDailyData data(session);
    ShopDataRead read = data.ReadYesterdayData();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message, "获取失败。平台拒绝：会话已过期，请重新登录");

    // The fault is set on the /saturn prefix, which covers the traffic detail path. Only the
    // failure prefix of the message is checked.
    sim().SetFault("/saturn", Fault(SimFaultKind::Http500));
    read = data.ReadYesterdayData();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message.rfind("获取失败。", 0), 0u) << read.message;
}

TEST_F(ShopDailyDataTest, HistoryKeepsOneRowPerGoodsAndDate)
{
    TempDir dir;
    ShopDataHistory history(dir / "shopdata.db");
    ShopDailyData data(session);
    const ShopDataRead first = data.ReadYesterdayData();
    ASSERT_TRUE(first.ok) << first.message;
    ASSERT_TRUE(history.Store(first.rows)) << history.LastError();
    // Storing the same rows again replaces them, so this goods still has two days below, not
    // three.
    ASSERT_TRUE(history.Store(first.rows)) << history.LastError(); // the same date again: replaced
    // A new stat date in the simulator makes the next read a second day.
    SimShopData::Of(sim()).SetStatDate("2026-12-13");
    const ShopDataRead second = data.ReadYesterdayData();
    ASSERT_TRUE(second.ok) << second.message;
    ASSERT_TRUE(history.Store(second.rows)) << history.LastError();

    const std::vector<ShopDataDay> days = history.Days("990001");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, "2026-12-12");
    EXPECT_EQ(days[1].date, "2026-12-13");
    // DayCells gives date, visitors, views, orders and the rate with a percent sign appended.
    EXPECT_EQ(ShopDataHistory::DayCells(days[0]), (std::vector<std::string> { "2026-12-12", "1654", "4963", "1", "7%" }));
    EXPECT_EQ(days[1].visitors, second.rows[0].visitors);
    EXPECT_NE(days[1].visitors, days[0].visitors);
    const std::vector<StoredGoods> goods = history.Goods();
    ASSERT_EQ(goods.size(), 100u);
    EXPECT_EQ(goods[0].goods_id, "990001");
    EXPECT_EQ(goods[0].days, 2);
    // An id that is SQL text rather than a stored goods id matches no days instead of every row.
    EXPECT_TRUE(history.Days("1 OR 1=1").empty());

    // a chart of the four figures, orders and rate on an axis of their own
    const std::string options = ShopDataTrendOptions("990001", days[1].title, days);
    // The options are chart JSON: the x axis lists both dates in order, and the rate series is a
    // smoothed line on the second y axis (yAxisIndex 1).
    EXPECT_NE(options.find(R"("data":["2026-12-12","2026-12-13"])"), std::string::npos) << options;
    EXPECT_NE(options.find(R"x("name":"转化率(%)","type":"line","smooth":true,"yAxisIndex":1,"data":[7,7])x"),
        std::string::npos) << options;
}

} // namespace
} // namespace shangque::test

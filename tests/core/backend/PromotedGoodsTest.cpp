// Plan goods, keyword lists and the rules of every keyword write, against the simulator.
#include "PromotionFixture.h"

#include "backend/PromotedGoods.h"

#include <algorithm>

namespace shangque::test {
namespace {

// Turns loaded keywords back into the id, word and bid texts the grid shows, the same shape a
// merchant's edited rows take when prepared for submit.
std::vector<KeywordRowText> AsShown(const std::vector<PromotedKeyword>& rows)
{
    std::vector<KeywordRowText> texts;
    for (const PromotedKeyword& row : rows)
        texts.push_back({ row.keyword_id, row.word, row.bid });
    return texts;
}

class PromotedGoodsTest : public PromotionTest {
protected:
    // Loads the plan's goods grid, then the keyword list of the row whose goods id matches; the
    // origin built from that row is what later writes are bound to.
    GoodsKeywordsResult Load(const std::string& planId, const std::string& goodsId)
    {
        const PlanGoodsResult grid = goods.LoadPlanGoods(planId);
        EXPECT_TRUE(grid.ok) << grid.message;
        for (const PlanGoodsRow& row : grid.rows)
            if (row.goods_id == goodsId)
                return goods.LoadGoodsKeywords(KeywordSetOrigin::Of(planId, row), row.title);
        // ADD_FAILURE lets the test carry on with an empty result rather than aborting inside a
        // helper.
        ADD_FAILURE() << "no goods " << goodsId;
        return {};
    }

    PromotedGoods goods { session };
};

TEST_F(PromotedGoodsTest, GoodsGridShowsTodaysFiguresInYuan)
{
    const PlanGoodsResult grid = goods.LoadPlanGoods("1001");
    ASSERT_TRUE(grid.ok) << grid.message;
    ASSERT_EQ(grid.rows.size(), 2u);
    // Cells(1) puts 1 in the row-number cell; 38 clicks over 1520 impressions give 2.5%, 45.6 yuan
    // over 38 clicks gives 1.2 per click, and 239 yuan turnover over 45.6 spent gives 5.24.
    const std::vector<std::string> first = grid.rows[0].Cells(1);
    EXPECT_EQ(first,
        (std::vector<std::string> { "1", sim().BaseUrl() + "/img/pic/880001.png", "880001", "4", "1520", "38", "45.6",
            "239", "5.24", "2.5%", "1.2", "夏季新款 女鞋 平底 单鞋 女鞋" }));
    EXPECT_EQ(grid.rows[0].plan_goods_id, "5001");
    // plan_goods_id and goods_bid are kept as raw platform values for writes and do not appear
    // among the cells.
    EXPECT_EQ(grid.rows[0].goods_bid, "200");
    // no impressions, clicks, spend or turnover: every ratio 0
    const std::vector<std::string> idle = grid.rows[1].Cells(2);
    // Cells 8 to 10 are the three ratios, in the order turnover over spend, click rate, cost per
    // click.
    EXPECT_EQ(
        std::vector<std::string>(idle.begin() + 8, idle.begin() + 11), (std::vector<std::string> { "0", "0%", "0" }));
    EXPECT_EQ(sim().RequestsTo(PromotionRequests::kPlanGoodsPath)[0].body,
        R"({"pageNumber":1,"pageSize":60,"planId":"1001"})");

    const PlanGoodsResult empty = goods.LoadPlanGoods("1002"); // a plan without goods is not a failure
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.rows.empty());
    // An empty plan still comes back ok, carrying its own message for the grid.
    EXPECT_EQ(empty.message, PromotedGoods::kNoGoodsMessage);
}

TEST(PromotedGoodsRatios, RoundHalfUpAndDivideByZero)
{
    // 1000 / 3000 = 0.333 gives 0.33, 2000 / 3000 = 0.666 rounds up to 0.67, and a zero divisor
    // shows "-" instead of a number.
    EXPECT_EQ(PromotedGoods::RoiText(1000, 3000), "0.33");
    EXPECT_EQ(PromotedGoods::RoiText(2000, 3000), "0.67");
    EXPECT_EQ(PromotedGoods::RoiText(5000, 0), "-");
    EXPECT_EQ(PromotedGoods::ClickRateText(1, 8), "12.5%");
    EXPECT_EQ(PromotedGoods::ClickRateText(1, 3), "33.33%");
    // Amounts here are thousandths of a yuan: 1005 over one click is 1.005, an exact half that
    // rounds up to 1.01, while 1004 rounds to 1.00 and shows as "1".
    EXPECT_EQ(PromotedGoods::ClickCostText(1005, 1), "1.01");
    EXPECT_EQ(PromotedGoods::ClickCostText(1004, 1), "1");
    EXPECT_EQ(PromotedGoods::ClickCostText(300, 0), "-");
}

TEST_F(PromotedGoodsTest, KeywordListWithQualityAndUntouchedBidsSurviveSubmits)
{
    GoodsKeywordsResult list = Load("1001", "880001");
    // Complete with at_page_limit false means the list was read whole and is shorter than a page.
    ASSERT_EQ(list.state.load, KeywordListState::Load::Complete) << list.message;
    EXPECT_FALSE(list.state.at_page_limit);
    ASSERT_EQ(list.rows.size(), 4u);
    EXPECT_EQ(list.rows[0].Cells(), (std::vector<std::string> { "30000000001", "女鞋", "8800", "50", "0.35", "", "" }));
    // Bids show in yuan with up to three decimals: 1205 thousandths is 1.205 and 2010 is 2.01.
    EXPECT_EQ(list.rows[1].bid, "1.205");
    EXPECT_EQ(list.rows[2].bid, "2.01");

    const std::string before = R"({"planId":"1001","planGoodsId":5001,"bid":200,"keywords":[)"
                               R"({"manual":0,"word":"女鞋","keywordId":30000000001,"bid":350},)"
                               R"({"manual":0,"word":"连衣裙","keywordId":30000000002,"bid":1205},)"
                               R"({"manual":0,"word":"雪地靴","keywordId":30000000003,"bid":2010},)"
                               R"({"manual":0,"word":"凉鞋","keywordId":30000000004,"bid":100}]})";
    for (int round = 0; round < 3; ++round) { // load, submit untouched, reload: the same bytes each time
        const PreparedBids bids = PrepareKeywordBids(list.state, AsShown(list.rows));
        ASSERT_TRUE(bids.ok) << bids.message;
        // Existing keywords go out with manual 0 and their ids, and each yuan text turns back into
        // the thousandths it was read from, so the body never drifts across rounds.
        EXPECT_EQ(bids.body, before);
        EXPECT_TRUE(goods.SubmitKeywordBids(bids).ok);
        list = Load("1001", "880001");
    }
}

TEST_F(PromotedGoodsTest, WritesGoToTheGoodsItemTheListWasLoadedFor)
{
    // Loaded for goods 880002, whose plan goods id is 5002.
    const GoodsKeywordsResult list = Load("1001", "880002");
    // the merchant moves on to another plan and goods row; the list still belongs to 880002 of plan 1001
    const PlanGoodsResult other = goods.LoadPlanGoods(sim_promotion::kBigPlanId);
    ASSERT_TRUE(other.ok);
    std::vector<KeywordRowText> rows = AsShown(list.rows);
    rows.push_back({ "", "新词", "0.5" });
    // The row without an id is a new word; its 0.5 yuan goes out as 500.
    const PreparedBids bids = PrepareKeywordBids(list.state, rows);
    ASSERT_TRUE(bids.ok) << bids.message;
    ASSERT_TRUE(goods.SubmitKeywordBids(bids).ok);
    const auto written = promotion().Keywords("5002");
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[2].word, "新词");
    EXPECT_EQ(written[2].bid, 500);
    // The other plan's full goods item still has its 300 keywords, so nothing was written there.
    EXPECT_EQ(promotion().Keywords(sim_promotion::kFullPlanGoodsId).size(), 300u);
    // after a reload the added word carries its id
    const GoodsKeywordsResult again = Load("1001", "880002");
    ASSERT_EQ(again.rows.size(), 3u);
    // The added word's id comes from the platform and shows up on the reload.
    EXPECT_FALSE(again.rows[2].keyword_id.empty());
}

TEST_F(PromotedGoodsTest, NoWriteAfterAFailedOrPartialLoad)
{
    // A truncated answer leaves the list marked Failed, and any later prepare is refused with the
    // refresh prompt, whatever rows are passed.
    sim().SetFault(PromotionRequests::kGoodsKeywordsPath, Fault(SimFaultKind::TruncatedJson));
    GoodsKeywordsResult list = Load("1001", "880001");
    EXPECT_EQ(list.state.load, KeywordListState::Load::Failed);
    EXPECT_EQ(PrepareKeywordBids(list.state, { { "1", "w", "1" } }).message, "关键词读取失败，请点刷新");
    sim().ClearFaults();

    // entries are read each on its own: members in another order are fine, an entry without a bid is not
    bool complete = false;
    const auto rows = PromotedGoods::ParseGoodsKeywords(
        R"({"success":true,"result":{"keywordList":[{"id":1,"word":"a","score":1,"heat":2,"bid":3},)"
        R"({"word":"b","id":2,"score":1,"heat":2,"bid":3}]}})",
        complete);
    // Both entries are read although their members come in different orders.
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_TRUE(complete);
    // The same flag is reused; an entry missing its bid sets it to false.
    PromotedGoods::ParseGoodsKeywords(
        R"({"success":true,"result":{"keywordList":[{"id":1,"word":"a","score":1,"heat":2}]}})", complete);
    EXPECT_FALSE(complete);
    // a word holding a quote is read whole and goes back whole
    const auto quoted = PromotedGoods::ParseGoodsKeywords(
        R"({"result":[{"id":7,"word":"a\"b","score":1,"heat":2,"bid":3}]})", complete);
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_TRUE(complete);
    EXPECT_EQ(quoted[0].word, "a\"b");

    // a full page loads, but a submit has to be confirmed
    list = Load(sim_promotion::kBigPlanId, sim_promotion::kFullGoodsId);
    ASSERT_EQ(list.state.load, KeywordListState::Load::Complete);
    // The full goods item holds 300 keywords, as many as one page asks for, so more may exist past
    // it; the prepared submit therefore carries confirm_page.
    EXPECT_TRUE(list.state.at_page_limit);
    EXPECT_TRUE(PrepareKeywordBids(list.state, AsShown(list.rows)).confirm_page);
}

TEST_F(PromotedGoodsTest, BadRowsRefuseTheWholeSubmit)
{
    // A hand-built state marked Complete, with plan 1001, plan goods 5001, goods 880001 and goods
    // bid 200, so only the rows decide each outcome.
    KeywordListState state;
    state.load = KeywordListState::Load::Complete;
    state.origin = { "1001", "5001", "880001", "200", {}, {} };
    struct Case {
        std::vector<KeywordRowText> rows;
        const char* message;
    };
    const Case cases[] = {
        { {}, "没有可提交的关键词" },
        { { { "1", "女鞋", "0.35" }, { "2", "凉鞋", "" } }, "出价格式有误：（凉鞋）" },
        { { { "1", "女鞋", "-1" } }, "出价格式有误：-1（女鞋）" },
        { { { "1", "女鞋", "0.3555" } }, "出价格式有误：0.3555（女鞋）" },
        { { { "1", "女鞋", "abc" } }, "出价格式有误：abc（女鞋）" },
        { { { "1", "", "1" } }, "关键词不能为空" },
        { { { "1x", "女鞋", "1" } }, "关键词id有误：女鞋" },
    };
    // Any single bad row refuses the submit: an empty, negative or non-numeric bid, one with a
    // fourth decimal, an empty word or a non-digit id.
    for (const Case& c : cases) {
        const PreparedBids bids = PrepareKeywordBids(state, c.rows);
        EXPECT_FALSE(bids.ok);
        EXPECT_EQ(bids.message, c.message);
        // A refused prepare leaves no body to send.
        EXPECT_TRUE(bids.body.empty());
    }
    const PreparedBids fine = PrepareKeywordBids(state, { { "1", "女鞋", "0.35" } });
    // A good row's 0.35 yuan goes out as 350.
    EXPECT_NE(fine.body.find(R"("bid":350})"), std::string::npos);
}

TEST_F(PromotedGoodsTest, KeywordChecksAndRefusals)
{
    // The simulated platform passes, refuses or fails these words by their text.
    EXPECT_EQ(goods.CheckKeyword("880001", "新款").status, KeywordCheck::Status::Pass);
    EXPECT_EQ(goods.CheckKeyword("880001", "违规词").status, KeywordCheck::Status::Refused);
    EXPECT_EQ(goods.CheckKeyword("880001", "故障词").status, KeywordCheck::Status::Failed);
    // A success answer with status 2 still reads as Failed.
    EXPECT_EQ(PromotedGoods::ParseKeywordCheck(R"({"success":true,"result":{"status":2}})").status,
        KeywordCheck::Status::Failed);
    // The goods id goes out unquoted, as a number.
    EXPECT_EQ(sim().RequestsTo(PromotionRequests::kCheckKeywordPath)[0].body, R"({"goodsId":880001,"word":"新款"})");

    const GoodsKeywordsResult list = Load("1001", "880001");
    // With writes refused, the platform's reason comes back with a prompt to reload the plan, and
    // the four keywords stay as they were.
    promotion().SetRefuseWrites(true);
    const BidsResult refused = goods.SubmitKeywordBids(PrepareKeywordBids(list.state, AsShown(list.rows)));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "失败！出价低于该关键词的最低出价\r\n请重新点下 读取计划");
    EXPECT_EQ(promotion().Keywords("5001").size(), 4u);
}

} // namespace
} // namespace shangque::test

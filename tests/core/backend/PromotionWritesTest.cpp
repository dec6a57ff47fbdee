// The promotion writes as the merchant's money sees them: what counts as a done write, readers that never
// take a neighbour's value, a partial keyword list, writes bound to their goods item, the journal, and the
// limit raiser's guards (shop, ceiling, never-lower, all skipped, retries).
#include "PromotionFixture.h"
#include "SimFaults.h"
#include "backend/LimitRaiser.h"
#include "backend/PromotedGoods.h"
#include "backend/PromotionPlans.h"
#include "store/WriteJournal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace shangque::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(WriteAnswers, OnlyA2xxJsonObjectWithSuccessTrueIsADoneWrite)
{
    struct Case {
        int status;
        const char* body;
        bool ok;
        const char* failure;
    };
    const char* html = "<html><script>var needRetry=true;</script></html>";
    // Status and body are both judged: a 5xx reports its status even with success true, a 200
    // needs a JSON object whose success is the boolean true, and errorMsg or error_msg becomes the
    // failure text.
    const Case cases[] = {
        { 200, R"({"success":true,"result":true})", true, "" },
        { 200, R"({"success":false,"errorMsg":"出价过低"})", false, "出价过低" },
        { 200, R"({"success":false,"error_msg":"余额不足"})", false, "余额不足" },
        { 200, html, false, "平台返回了无法识别的内容" },
        { 502, html, false, "服务器返回错误 502" },
        { 503, html, false, "服务器返回错误 503" },
        { 200, R"({"result":true})", false, "平台返回了无法识别的内容" },
        { 200, R"({"success":"true"})", false, "平台返回了无法识别的内容" },
        { 500, R"({"success":true})", false, "服务器返回错误 500" },
    };
    for (const Case& c : cases) {
        const WriteVerdict verdict = JudgeWriteAnswer(c.status, c.body);
        EXPECT_EQ(verdict.ok, c.ok) << c.status << " " << c.body;
        EXPECT_EQ(verdict.failure, c.failure) << c.status << " " << c.body;
    }
}

TEST(PromotionReaders, AnEntryWithAnExtraMemberKeepsItsOwnValues)
{
    // goods A carries one member more before "bid": it keeps its bid, B keeps its own and stays
    const std::string goods
        = R"({"success":true,"result":{"planGoodsList":[)"
          R"({"planGoodsId":5001,"goodsId":880001,"goodsName":"A","promo":1,"bid":300,"keywordsNum":4,)"
          R"("hdThumbUrl":"","imprNum":1,"clickNum":1,"totalSpend":1,"payGmv":1},)"
          R"({"planGoodsId":5002,"goodsId":880002,"goodsName":"B","bid":9990,"keywordsNum":2,)"
          R"("hdThumbUrl":"","imprNum":0,"clickNum":0,"totalSpend":0,"payGmv":0}]}})";
    bool read = false;
    // read reports whether the answer could be read at all, separately from whether any rows came
    // back.
    const auto rows = PromotedGoods::ParsePlanGoods(goods, &read);
    ASSERT_TRUE(read);
    ASSERT_EQ(rows.size(), 2u);
    // Each entry's bid comes from that entry, not from where a neighbour's member would sit.
    EXPECT_EQ(rows[0].goods_bid, "300");
    EXPECT_EQ(rows[1].goods_bid, "9990");
    // an entry without a member the grid or a write needs makes the whole list unreadable
    std::string missing = goods;
    // 11 is the length of "bid":9990, so entry B loses its bid member entirely.
    missing.erase(missing.find(R"("bid":9990,)"), 11);
    // One incomplete entry empties the whole result rather than dropping only that row.
    EXPECT_TRUE(PromotedGoods::ParsePlanGoods(missing, &read).empty());
    EXPECT_FALSE(read);
    // an empty plan is read, not a failure
    EXPECT_TRUE(
        PromotedGoods::ParsePlanGoods(R"({"success":true,"result":{"total":0,"planGoodsList":[]}})", &read).empty());
    EXPECT_TRUE(read);

    const std::string figures = R"({"success":true,"result":{"result":[)"
                                R"({"planId":1001,"planName":"A","extra":0,"maxCost":150000,"totalSpend":20000},)"
                                R"({"planId":1002,"planName":"B","maxCost":990000,"totalSpend":88000}]}})";
    // The extra member in plan 1001's entry does not shift its limit or spend.
    const FiguresResult a = PromotionPlans::ParseFigures(PlanKind::Search, figures, "1001");
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.figures.limit, 150000);
    EXPECT_EQ(a.figures.spend, 20000);
}

TEST(PromotionReaders, AKeywordListShorterThanItsTotalIsPartial)
{
    std::string list
        = R"({"success":true,"result":{"total":3,"keywordList":[)"
          R"({"id":1,"word":"a","score":3,"heat":1,"bid":100},{"id":2,"word":"b","score":3,"heat":1,"bid":100}]}})";
    // complete starts true so the call has to set it false.
    bool complete = true;
    // total says 3 but two entries came: both are returned, yet the list counts as partial.
    EXPECT_EQ(PromotedGoods::ParseGoodsKeywords(list, complete).size(), 2u);
    EXPECT_FALSE(complete);
    // 9 is the length of "total":3, swapped for "total":2 so the total matches the entries.
    list.replace(list.find(R"("total":3)"), 9, R"("total":2)");
    PromotedGoods::ParseGoodsKeywords(list, complete);
    EXPECT_TRUE(complete);
}

class PromotionWritesTest : public PromotionTest {
protected:
    // Builds a KeywordSet from one goods row's keyword list, bound to that row's origin.
    KeywordSet LoadSet(const std::string& planId, const std::string& goodsId)
    {
        PromotedGoods goods(session);
        const PlanGoodsResult grid = goods.LoadPlanGoods(planId);
        for (const PlanGoodsRow& row : grid.rows)
            if (row.goods_id == goodsId)
                return KeywordSet(goods.LoadGoodsKeywords(KeywordSetOrigin::Of(planId, row), row.title));
        ADD_FAILURE() << "no goods " << goodsId;
        return KeywordSet({});
    }
    // Reads the journal from the test's own data folder; a failed read yields no entries.
    std::vector<JournalEntry> Journal()
    {
        WriteJournal journal;
        return journal.Read().value_or(std::vector<JournalEntry> {});
    }
};

TEST_F(PromotionWritesTest, AKeywordSetSentToAnotherGoodsItemIsRefusedByThePlatform)
{
    const KeywordSet shoes = LoadSet("1001", "880001");
    ASSERT_TRUE(shoes.Complete());
    // the rows of 880001 under 880002's origin: what the add race used to send
    KeywordListState wrong = shoes.state();
    // Only the plan goods id is changed, so the rows of 880001 go out under 5002.
    wrong.origin.plan_goods_id = "5002";
    std::vector<KeywordRowText> rows;
    for (const PromotedKeyword& row : shoes.rows())
        rows.push_back({ row.keyword_id, row.word, "0.5" });
    const BidsResult result = PromotedGoods(session).SubmitKeywordBids(PrepareKeywordBids(wrong, rows));
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.message, HasSubstr("关键词不属于该推广宝贝"));
    // 5002 keeps its two keywords.
    EXPECT_EQ(promotion().Keywords("5002").size(), 2u);
    // and a bid under 0.1 yuan
    const BidsResult low
        = PromotedGoods(session).SubmitKeywordBids(shoes.Prepare({ { "30000000001", "0.05" } }, {}, {}));
    EXPECT_THAT(low.message, HasSubstr("出价不能低于0.1元"));
}

TEST_F(PromotionWritesTest, AKeywordSetPreparesItsOwnChangesAndJournalsThem)
{
    const KeywordSet shoes = LoadSet("1001", "880001");
    // With nothing changed, Prepare refuses rather than sending the same bids again.
    EXPECT_EQ(shoes.Prepare({}, {}, {}).message, "出价没有变化，未提交");
    EXPECT_EQ(shoes.Prepare({ { "12345", "1" } }, {}, {}).message, "关键词id有误：12345"); // not in the set
    const PreparedBids bids = shoes.Prepare(
        { { "30000000001", "3.6" }, { "30000000002", "1.205" } }, { "30000000004" }, { { "新词", "0.5" } });
    ASSERT_TRUE(bids.ok) << bids.message;
    // Changes come first, then deletes with their old bids, then adds; 30000000002 keeps its
    // loaded 1.205 and so appears nowhere.
    EXPECT_EQ(bids.ChangeList(), "女鞋：0.35 → 3.6\n删除 凉鞋（原出价 0.1）\n新增 新词 0.5\n");
    // 3.6 is more than 10 × 0.35 = 3.5, so the change is put as a question.
    EXPECT_EQ(bids.UnusualQuestion(), "出价异常：女鞋 0.35 → 3.6元，超过原出价的10倍，确定提交？");
    ASSERT_TRUE(PromotedGoods(session).SubmitKeywordBids(bids).ok);
    std::vector<std::string> rows;
    for (const JournalEntry& entry : Journal())
        rows.push_back(entry.tool + "|" + entry.keyword + "|" + entry.old_value + "|" + entry.new_value + "|"
            + entry.result + "|" + entry.goods_id);
    // The journal reads newest first: the bid change was written first and the added word last,
    // each with goods id 880001.
    EXPECT_THAT(rows,
        ElementsAre("添加关键词|新词||0.5|成功|880001", "删除关键词|凉鞋|0.1||成功|880001",
            "修改出价|女鞋|0.35|3.6|成功|880001"));
}

TEST_F(PromotionWritesTest, ALimitChangeIsJournaledWithItsOldValueAndFailuresAreNeverSuccesses)
{
    PromotionPlans plans(session);
    // Loads a search plan's figures and wraps them with the session's mall id, so the limit write
    // knows the old limit and today's spend.
    auto loaded = [&](const std::string& id) {
        const FiguresResult figures = plans.LoadPlanFigures(PlanKind::Search, id);
        EXPECT_TRUE(figures.found);
        return LoadedPlanFigures { PlanKind::Search, session.MallId(), id, figures.plan_name, figures.figures };
    };
    const PlanLimitWrite write = PromotionPlans::PreparePlanLimit(loaded("1001"), "200");
    // 150 to 200 yuan is neither below spend nor over tenfold, so nothing is asked.
    EXPECT_TRUE(write.Questions().empty());
    ASSERT_TRUE(plans.SubmitPlanLimit(write).ok);
    // an HTML page that holds "true" is no success, at 200 or at an error status
    const std::string html = "<html><script>var needRetry=true;</script></html>";
    SimFault page = Fault(SimFaultKind::Captcha);
    page.body = html;
    SimFault error = Fault(SimFaultKind::Http500);
    error.body = html;
    // One fault answers with the HTML page, the other with the same page under status 500; both
    // must fail.
    for (const SimFault& fault : { page, error }) {
        sim().SetFault(PromotionRequests::kSearchLimitPath, fault);
        const WriteResult result = plans.SubmitPlanLimit(PromotionPlans::PreparePlanLimit(loaded("1001"), "300"));
        EXPECT_FALSE(result.ok) << result.message;
        sim().ClearFaults();
    }
    // Only the first write landed: 200 yuan is 200000.
    EXPECT_EQ(MaxCost(PlanKindSim::Search, "1001"), 200000);
    std::vector<std::string> rows;
    for (const JournalEntry& entry : Journal())
        rows.push_back(entry.Target() + "|" + entry.old_value + "|" + entry.new_value + "|" + entry.result);
    // Newest first again; both failures keep old value 200, since the limit never changed, and
    // carry their reasons.
    EXPECT_THAT(rows,
        ElementsAre("计划 1001 T恤推广|200|300|失败：服务器返回错误 500",
            "计划 1001 T恤推广|200|300|失败：平台返回了无法识别的内容", "计划 1001 T恤推广|150|200|成功"));

    // a limit below today's spend, or above 10 times the old one, is asked about
    EXPECT_THAT(PromotionPlans::PreparePlanLimit(loaded("3000000001"), "100").Questions(),
        ElementsAre("限额低于今日消耗，计划将立即暂停，确定？"));
    EXPECT_THAT(PromotionPlans::PreparePlanLimit(loaded("1001"), "2001").Questions()[0], HasSubstr("出价异常："));
}

TEST_F(PromotionWritesTest, AJournalThatCannotBeWrittenStopsTheWrite)
{
    // A folder at the journal file's path makes the journal unwritable.
    std::filesystem::create_directories(dataDir.path() / WriteJournal::kFileName); // a folder where the file goes
    // Clears the request log so the checks below see only requests made from here on.
    sim().ClearRequests();
    const WriteResult limit
        = PromotionPlans(session).SubmitPlanLimit(PromotionPlans::PreparePlanLimit(PlanKind::Search, "1001", "300"));
    EXPECT_FALSE(limit.ok);
    EXPECT_THAT(limit.message, HasSubstr("操作记录无法写入，未提交"));
    const KeywordSet shoes = LoadSet("1001", "880001");
    const BidsResult bids = PromotedGoods(session).SubmitKeywordBids(shoes.Prepare({ { "30000000001", "1" } }, {}, {}));
    EXPECT_FALSE(bids.ok);
    // Neither write reached the platform: a write that cannot be journaled is not sent.
    EXPECT_TRUE(sim().RequestsTo(PromotionRequests::kSearchLimitPath).empty());
    EXPECT_TRUE(sim().RequestsTo(PromotionRequests::kKeywordBidsPath).empty());
    LimitRaiser raiser(session);
    LimitRaiserSink sink;
    // The limit raiser is held to the same rule and edits no plan.
    EXPECT_FALSE(raiser.RaiseLimitsOnce({ "50", "300", true, false }, sink).ok);
    EXPECT_TRUE(planTables().Edits().empty());
}

// ---- limit raiser ---------------------------------------------------------------------------------

TEST(LimitRaiserLimits, CeilingAndNeverLower)
{
    // One settings object reused: amount 50000 thousandths, 50 yuan, with the ceiling replaced per
    // case.
    RaiseSettings settings;
    settings.amount = 50000;
    struct Case {
        std::optional<std::int64_t> ceiling;
        bool neverLower;
        std::int64_t spend;
        std::optional<std::int64_t> current;
        std::optional<std::int64_t> limit;
    };
    const Case cases[] = {
        { {}, false, 123456, 500000, 173456 }, // the rule as written: lowered to spend + amount
        { {}, true, 123456, 500000, {} }, // never-lower keeps the merchant's higher limit
        { {}, true, 123456, 100000, 173456 }, // ... and still raises a lower one
        { 150000, false, 123456, 100000, 150000 }, // never above the ceiling
        { 150000, false, 10000, 100000, 100000 }, // the 100-yuan minimum under a higher ceiling
        { 80000, false, 10000, 100000, 80000 }, // the ceiling wins over the minimum
    };
    for (const Case& c : cases) {
        settings.ceiling = c.ceiling;
        // An empty result means no write; otherwise spend + amount, raised to the 100000 minimum
        // and capped by the ceiling: 10000 + 50000 = 60000 becomes 100000, or 80000 under an 80000
        // ceiling.
        EXPECT_EQ(LimitRaiser::PlannedLimit(settings, c.neverLower, c.spend, c.current), c.limit) << c.spend;
    }
}

} // namespace
} // namespace shangque::test

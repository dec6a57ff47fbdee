// The promotion commands of shangque-cli as a child process against the simulator: outputs, dry runs that
// send nothing, exit codes, and the keyword-set rules.
#include "CliSimTest.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"
#include "SimPromotion.h"

#include <gtest/gtest.h>

namespace shangque::test {
namespace {

// Serves the merchant and search hosts from the simulator and resets the promotion and plan-table
// state. It also writes a fresh simulator session into a cookies file that every Run passes, so
// each command runs logged in.
class PromotionCommandsTest : public CliSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return { "merchant", "search_api" }; }
    void SetUp() override
    {
        CliSimTest::SetUp();
        SimPromotion::Of(sim()).Reset();
        SimPlanTables::Of(sim()).Reset();
        WriteFileBytes(dir / "cookies",
            std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession() + "\n");
    }

    CliRun Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "--cookies-file", (dir / "cookies").string() });
        return CliSimTest::Run(args);
    }

    // Promotion holds keyword writes and the keyword lists keyed by plan goods id (5002 here);
    // plan tables hold limit edits.
    SimPromotion& promotion() { return SimPromotion::Of(sim()); }
    SimPlanTables& planTables() { return SimPlanTables::Of(sim()); }
};

TEST_F(PromotionCommandsTest, ReadsBalancePlansFiguresGoodsAndKeywords)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Read-only commands and their exact tables. Without --ranks the rank columns of plan-keywords
    // stay empty.
    const Case cases[] = {
        { { "balance" }, "现金余额\t红包余额\n1234.567\t0\n" },
        { { "plans", "--kind", "scene" }, "名称\tid\n场景-猜你喜欢\t5001\n场景-类目页\t5002\n" },
        { { "plan-figures", "--kind", "search", "--plan", "3000000001" },
            "计划实时消耗(元)\t该计划限额(元)\n123.456\t200\n" },
        { { "plan-keywords", "--plan", "1001", "--goods", "880002" },
            "关键词id\t关键词\t热度\t质量分\t出价(元)\t排名[推广位]\t查排名时间\n30000000011\ta\t10\t75\t0.15\t\t\n"
            "30000000012\tb\t20\t50\t0.16\t\t\n" },
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args[0] << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[0];
    }
    const CliRun goods = Run({ "plan-goods", "--plan", "1001" });
    ASSERT_EQ(goods.exitCode, 0) << goods.err;
    EXPECT_EQ(goods.out.substr(0, goods.out.find('\n')),
        "序号\t主图\t宝贝id\t关键词数\t实时展现\t实时点击\t实时花费\t成交金额\tROI\t点击率\t平均点击花费\t标题");
    // Derived columns for goods 880001: ROI 239/45.6 ≈ 5.24, click rate 38/1520 = 2.5%, average
    // click cost 45.6/38 = 1.2.
    EXPECT_NE(goods.out.find("\t880001\t4\t1520\t38\t45.6\t239\t5.24\t2.5%\t1.2\t"), std::string::npos) << goods.out;

    // ranks: matched to their words; "女鞋" stands 5th, "连衣裙" at the second paid slot
    const CliRun ranks = Run({ "plan-keywords", "--plan", "1001", "--goods", "880001", "--ranks" });
    ASSERT_EQ(ranks.exitCode, 0) << ranks.err;
    // The rank column for 女鞋 holds the rank with the bracketed promotion-slot value, "5 [0]".
    EXPECT_NE(ranks.out.find("\t女鞋\t8800\t50\t0.35\t5 [0]\t"), std::string::npos) << ranks.out;
    EXPECT_NE(ranks.out.find("\t连衣裙\t5200\t"), std::string::npos) << ranks.out;
    // None of these reads produced a write of either kind.
    EXPECT_TRUE(promotion().Writes().empty());
    EXPECT_TRUE(planTables().Edits().empty());
}

TEST_F(PromotionCommandsTest, DryRunsPrintTheWriteAndSendNothing)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Bids and limits travel in thousandths of a yuan: 200 → 200000, 1.5 → 1500, 1.005 → 1005, 0.5
    // → 500. A keyword edit sends the goods item's whole keyword list, with unchanged words at
    // their current bids. delete-keywords sends the list without the removed word. add-keywords
    // sends a repeated word once, with manual 1, an empty keywordId and the quote escaped. It
    // lists the word already promoted and the refused one without adding them.
    const Case cases[] = {
        { { "set-plan-limit", "--kind", "scene", "--plan", "5002", "--limit", "200", "--dry-run" },
            "计划 5002 场景-类目页：120 → 200元\n"
            "/venus/api/target/edit/maxCost\t{\"planId\":\"5002\",\"maxCost\":200000}\n" },
        { { "keyword-bids", "--plan", "1001", "--goods", "880002", "--dry-run", "b=1.5" },
            "b：0.16 → 1.5\n"
            "/venus/api/edit/editPlanGoods\t{\"planId\":\"1001\",\"planGoodsId\":5002,\"bid\":150,\"keywords\":["
            "{\"manual\":0,\"word\":\"a\",\"keywordId\":30000000011,\"bid\":150},"
            "{\"manual\":0,\"word\":\"b\",\"keywordId\":30000000012,\"bid\":1500}]}\n" },
        { { "keyword-bids", "--plan", "1001", "--goods", "880002", "--dry-run", "--batch", "1.005", "a", "b" },
            "a：0.15 → 1.005\nb：0.16 → 1.005\n"
            "/venus/api/edit/editPlanGoods\t{\"planId\":\"1001\",\"planGoodsId\":5002,\"bid\":150,\"keywords\":["
            "{\"manual\":0,\"word\":\"a\",\"keywordId\":30000000011,\"bid\":1005},"
            "{\"manual\":0,\"word\":\"b\",\"keywordId\":30000000012,\"bid\":1005}]}\n" },
        { { "delete-keywords", "--plan", "1001", "--goods", "880002", "--dry-run", "a" },
            "删除 a（原出价 0.15）\n"
            "/venus/api/edit/editPlanGoods\t{\"planId\":\"1001\",\"planGoodsId\":5002,\"bid\":150,\"keywords\":["
            "{\"manual\":0,\"word\":\"b\",\"keywordId\":30000000012,\"bid\":160}]}\n" },
        { { "add-keywords", "--plan", "1001", "--goods", "880002", "--bid", "0.5", "--dry-run", "新\"词", "a", "违规词",
              "新\"词" },
            "新增 新\"词 0.5\n"
            "/venus/api/edit/editPlanGoods\t{\"planId\":\"1001\",\"planGoodsId\":5002,\"bid\":150,\"keywords\":["
            "{\"manual\":0,\"word\":\"a\",\"keywordId\":30000000011,\"bid\":150},"
            "{\"manual\":0,\"word\":\"b\",\"keywordId\":30000000012,\"bid\":160},"
            "{\"manual\":1,\"word\":\"新\\\"词\",\"keywordId\":\"\",\"bid\":500}]}\n"
            "关键词\t结果\n新\"词\t未提交\na\t原来已经在推广\n违规词\t提示不符合您的商品\n" },
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args[0] << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[0];
    }
    // The dry runs reached neither write endpoint.
    EXPECT_TRUE(promotion().Writes().empty());
    EXPECT_TRUE(planTables().Edits().empty());
}

TEST_F(PromotionCommandsTest, WritesAndTheirRefusals)
{
    // A real write: the limit 150 is sent as 150000, and the success message goes to standard
    // error.
    CliRun run = Run({ "set-plan-limit", "--kind", "search", "--plan", "3000000001", "--limit", "150" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("修改成功"), std::string::npos);
    ASSERT_EQ(planTables().Edits().size(), 1u);
    EXPECT_EQ(planTables().Edits()[0].body, R"({"planId":"3000000001","maxCost":150000})");

    run = Run({ "add-keywords", "--plan", "1001", "--goods", "880002", "--bid", "0.5", "新词", "违规词" });
    EXPECT_EQ(run.exitCode, 0) << run.err; // a refused word does not fail a submit that went through
    // One word is added and one refused; the submit still succeeds, and the goods item's list
    // grows from 2 to 3.
    EXPECT_EQ(run.out, "关键词\t结果\n新词\t已提交\n违规词\t提示不符合您的商品\n");
    ASSERT_EQ(promotion().Keywords("5002").size(), 3u);

    // With writes refused, the failure is reported with exit 1, and keyword a keeps its bid of 150
    // (0.15).
    promotion().SetRefuseWrites(true);
    run = Run({ "keyword-bids", "--plan", "1001", "--goods", "880002", "a=1" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("出价低于该关键词的最低出价"), std::string::npos) << run.err;
    EXPECT_EQ(promotion().Keywords("5002")[0].bid, 150);
}

TEST_F(PromotionCommandsTest, BadInputAndUnsafeWritesSendNothing)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err;
    };
    // Usage errors (2): a limit finer than thousandths or negative, an unknown kind, an extra
    // argument, an unparsable or empty bid, an unknown word, a malformed goods id, or a goods item
    // not in the plan. Failures (1): a keyword the simulator rejects on add, deleting every
    // keyword, and changes to a goods item whose keyword load came back as exactly one page.
    const Case cases[] = {
        { { "set-plan-limit", "--kind", "search", "--plan", "1001", "--limit", "1.0005" }, 2, "请填写正确的限额" },
        { { "set-plan-limit", "--kind", "search", "--plan", "1001", "--limit", "-3" }, 2, "请填写正确的限额" },
        { { "set-plan-limit", "--kind", "other", "--plan", "1001", "--limit", "3" }, 2, "--kind" },
        { { "plans", "--kind", "search", "extra" }, 2, "--kind" },
        { { "keyword-bids", "--plan", "1001", "--goods", "880002", "a=abc" }, 2, "出价格式有误：abc" },
        { { "keyword-bids", "--plan", "1001", "--goods", "880002", "nosuch=1" }, 2, "nosuch" },
        { { "keyword-bids", "--plan", "1001", "--goods", "880001x", "a=1" }, 2, "--goods" },
        { { "keyword-bids", "--plan", "1001", "--goods", "880009", "a=1" }, 2, "不在计划" },
        { { "add-keywords", "--plan", "1001", "--goods", "880002", "--bid", "", "x" }, 2, "出价格式有误" },
        { { "add-keywords", "--plan", "1001", "--goods", "880002", "--bid", "1", "故障词" }, 1,
            "添加关键词失败，请重开软件试试" },
        { { "delete-keywords", "--plan", "1001", "--goods", "880002", "a", "b" }, 1, "不能删除全部关键词" },
        { { "delete-keywords", "--plan", "3000000001", "--goods", "880003", "词1" }, 1, "正好读取到一页" },
        { { "keyword-bids", "--plan", "3000000001", "--goods", "880003", "词1=1" }, 1, "正好读取到一页" },
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.code) << c.args[0] << " " << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args[0] << " " << run.err;
    }
    // No case wrote anything, and the failed add left goods 5002 with its 2 keywords.
    EXPECT_TRUE(promotion().Writes().empty());
    EXPECT_TRUE(planTables().Edits().empty());
    EXPECT_EQ(promotion().Keywords("5002").size(), 2u);

    // a failed keyword load blocks every write
    sim().SetFault("/venus/api/query/goodsKeywords", Fault(SimFaultKind::Garbage));
    const CliRun failed = Run({ "keyword-bids", "--plan", "1001", "--goods", "880002", "a=1" });
    // The unreadable keyword list is reported and no bid is sent.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("关键词读取失败"), std::string::npos) << failed.err;
    EXPECT_TRUE(promotion().Writes().empty());
    EXPECT_TRUE(planTables().Edits().empty());
}

TEST_F(PromotionCommandsTest, UnusualChangesNeedForceAndEveryWriteIsOnRecord)
{
    struct Case {
        std::vector<std::string> args;
        const char* question;
    };
    // Each change is unusual: a bid jump from 0.15 to 2, a limit below today's spend, and a limit
    // of 1600. Without --force each exits 2 with its question on standard error.
    const Case cases[] = {
        { { "keyword-bids", "--plan", "1001", "--goods", "880002", "a=2" }, "出价异常：a 0.15 → 2元" },
        { { "set-plan-limit", "--kind", "search", "--plan", "1001", "--limit", "10" }, "限额低于今日消耗" },
        { { "set-plan-limit", "--kind", "search", "--plan", "1001", "--limit", "1600" }, "出价异常：限额" },
    };
    for (const Case& c : cases) {
        const CliRun refused = Run(c.args);
        EXPECT_EQ(refused.exitCode, 2) << refused.err;
        EXPECT_NE(refused.err.find(c.question), std::string::npos) << refused.err;
    }
    EXPECT_TRUE(promotion().Writes().empty());
    EXPECT_TRUE(planTables().Edits().empty());
    // Forcing the first two lets them through; the bid is now 2000 thousandths, that is 2 yuan.
    for (const Case& c : { cases[0], cases[1] }) {
        std::vector<std::string> forced = c.args;
        forced.push_back("--force");
        const CliRun run = Run(forced);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_EQ(promotion().Keywords("5002")[0].bid, 2000);

    // an HTML page that holds "true" is no success, whatever its status
    SimFault page = Fault(SimFaultKind::Http500);
    page.body = "<html><script>var needRetry=true;</script></html>";
    // The fault is set on the limit endpoint for a forced limit of 12; the run must fail and never
    // print success.
    sim().SetFault("/venus/api/edit/editPlan", page);
    const CliRun failed = Run({ "set-plan-limit", "--kind", "search", "--plan", "1001", "--limit", "12", "--force" });
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err.find("修改成功"), std::string::npos) << failed.err;
    // Faults are cleared so the runs below see a normal simulator.
    sim().ClearFaults();

    // The journal from 2000-01-01 holds the failed 10 → 12 with its 500 error, the forced 150 → 10
    // under mall 445566, and the forced bid 0.15 → 2.
    const CliRun journal = Run({ "journal", "--since", "2000-01-01" });
    ASSERT_EQ(journal.exitCode, 0) << journal.err;
    EXPECT_EQ(journal.out.substr(0, journal.out.find('\n')), "时间\t店铺\t操作\t对象\t原值\t新值\t结果");
    EXPECT_NE(journal.out.find("\t修改限额\t计划 1001 T恤推广\t10\t12\t失败：服务器返回错误 500\n"), std::string::npos)
        << journal.out;
    EXPECT_NE(journal.out.find("\t445566\t修改限额\t计划 1001 T恤推广\t150\t10\t成功\n"), std::string::npos)
        << journal.out;
    EXPECT_NE(journal.out.find("\t修改出价\t计划 1001 / 宝贝 880002 / 关键词 a\t0.15\t2\t成功\n"), std::string::npos)
        << journal.out;
    // A since date in the future leaves only the header; a word that is not a date is a usage
    // error.
    EXPECT_EQ(Run({ "journal", "--since", "2999-01-01" }).out, "时间\t店铺\t操作\t对象\t原值\t新值\t结果\n");
    EXPECT_EQ(Run({ "journal", "--since", "yesterday" }).exitCode, 2);
}

} // namespace
} // namespace shangque::test

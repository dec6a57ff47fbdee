// plan-table and raise-limits as a child process against the simulator's merchant backend.
#include "BackendCommandFixture.h"

namespace shangque::test {
namespace {

// Reuses BackendCommandTest's setup and adds direct access to the simulator's plan tables, whose
// recorded edits show which limit writes actually arrived.
class LimitRaiserCommandsTest : public BackendCommandTest {
protected:
    SimPlanTables& plans() { return SimPlanTables::Of(sim()); }
};

TEST_F(LimitRaiserCommandsTest, PrintsThePlanTableOfAKind)
{
    const CliRun run = Run({ "plan-table", "--kind", "scene" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The derived columns trace from the raw ones. Row 1: click rate 120/8000 = 1.5%, ROI 200/88 ≈
    // 2.27, average click cost 88/120 ≈ 0.73. Row 2 has no turnover, so its ROI is 0, and 150.5/45
    // gives 3.34.
    EXPECT_EQ(run.out,
        "序号\t计划名称\t商品数\t消耗上限(元)\t今日曝光\t今日点击\t今日消耗(元)\t今日交易额(元)\t状态\t点击率\t"
        "ROI(成交金额/消耗)\t平均点击花费(元)\t订单数\n"
        "1\t场景-猜你喜欢\t2\t300\t8000\t120\t88\t200\t推广中\t1.5%\t2.27\t0.73\t5\n"
        "2\t场景-类目页\t1\t120\t3000\t45\t150.5\t0\t推广中\t1.5%\t0\t3.34\t0\n");
    // The kind "all" is not accepted, so it is a usage error (2) rather than a failed run (1).
    EXPECT_EQ(Run({ "plan-table", "--kind", "all" }).exitCode, 2);
    // An expired login on the realtime plan query turns the same command into a runtime failure,
    // exit 1.
    sim().SetFault("/venus/api/target/query/realtime/plan", Fault(SimFaultKind::LoginExpired));
    EXPECT_EQ(Run({ "plan-table", "--kind", "scene" }).exitCode, 1);
}

TEST_F(LimitRaiserCommandsTest, DryRunPrintsTheWritesAndSendsNone)
{
    // Blanks the spend of the second search plan (index 1, plan 1001), so its row shows the skip
    // reason instead of a new limit.
    plans().SetSpendJson(PlanKindSim::Search, 1, "");
    const CliRun run = Run({ "raise-limits", "--amount", "50", "--search", "--dry-run" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // For the first plan the new limit is today's spend plus the amount: 123.456 + 50 = 173.456.
    EXPECT_EQ(run.out,
        "类型\t计划id\t计划名称\t今日消耗(元)\t新限额(元)\t结果\n"
        "搜索推广\t3000000001\t夏季连衣裙-搜索\t123.456\t173.456\t未提交\n"
        "搜索推广\t1001\tT恤推广\t\t\t跳过：今日消耗读不出来\n"
        "搜索推广\t1002\t新品测试\t0\t100\t未提交\n");
    // A dry run writes each request it would send on standard error as path and JSON body, with
    // the limit in thousandths of a yuan (173.456 → 173456). The skipped plan gets no line.
    EXPECT_EQ(run.err,
        "/venus/api/edit/editPlan\t{\"planId\":\"3000000001\",\"maxCost\":173456}\n"
        "/venus/api/edit/editPlan\t{\"planId\":\"1002\",\"maxCost\":100000}\n");
    // Not one edit reached the simulator.
    EXPECT_TRUE(plans().Edits().empty());
}

TEST_F(LimitRaiserCommandsTest, WritesAndStopsAtARefusal)
{
    // An amount of 0.001 is accepted: 150.5 + 0.001 gives 150.501, sent as 150501.
    CliRun run = Run({ "raise-limits", "--amount", "0.001", "--scene" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both scene plans get a write, and the category-page plan comes second.
    ASSERT_EQ(plans().Edits().size(), 2u);
    EXPECT_EQ(plans().Edits()[1].body, R"({"planId":"5002","maxCost":150501})");
    EXPECT_NE(run.out.find("场景推广\t5002\t场景-类目页\t150.5\t150.501\t修改成功\n"), std::string::npos) << run.out;

    plans().Reset();
    // With every write refused, a run over search and scene stops after the first refusal. Exactly
    // one edit is recorded, the exit is 1, and the scene plans are never sent.
    plans().SetRefusal("余额不足");
    run = Run({ "raise-limits", "--amount", "50", "--search", "--scene" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "搜索推广：余额不足\n");
    EXPECT_EQ(plans().Edits().size(), 1u);
}

TEST_F(LimitRaiserCommandsTest, BadInputSendsNothing)
{
    // Each case breaks one rule: more precision than thousandths, a negative or zero amount, a
    // non-numeric ceiling, no plan kind, an interval of 2, no amount, or zero passes.
    const std::vector<std::vector<std::string>> cases = {
        { "raise-limits", "--amount", "1.0001", "--search" },
        { "raise-limits", "--amount", "-3", "--search" },
        { "raise-limits", "--amount", "0", "--search" },
        { "raise-limits", "--amount", "50", "--search", "--ceiling", "x" },
        { "raise-limits", "--amount", "50" },
        { "raise-limits", "--amount", "50", "--search", "--interval", "2" },
        { "raise-limits", "--search" },
        { "raise-limits", "--amount", "50", "--search", "--passes", "0" },
    };
    for (const auto& args : cases)
        EXPECT_EQ(Run(args).exitCode, 2) << args[2];
    // Usage errors are caught before any request is made, reads included.
    EXPECT_TRUE(sim().Requests().empty());
}

TEST_F(LimitRaiserCommandsTest, CeilingNeverLowerAndAllSkipped)
{
    // 3000000001: spend 123.456, limit 200; 1001: spend 20, limit 150; 1002: spend 0, limit 100
    CliRun run = Run({ "raise-limits", "--amount", "50", "--search", "--ceiling", "160", "--never-lower" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
        "类型\t计划id\t计划名称\t今日消耗(元)\t新限额(元)\t结果\n"
        "搜索推广\t3000000001\t夏季连衣裙-搜索\t123.456\t\t保留：现有限额更高\n"
        "搜索推广\t1001\tT恤推广\t20\t\t保留：现有限额更高\n"
        "搜索推广\t1002\t新品测试\t0\t\t保留：现有限额更高\n");
    EXPECT_TRUE(plans().Edits().empty());
    // Without --never-lower the ceiling caps the first plan at 160, lowering its limit from 200;
    // it is sent as 160000.
    run = Run({ "raise-limits", "--amount", "50", "--search", "--ceiling", "160" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(plans().Edits()[0].body, R"({"planId":"3000000001","maxCost":160000})");

    // every plan skipped: nothing written, and that is a failure
    plans().Reset();
    // Blanking all three spends leaves no plan that can be written.
    for (int i = 0; i < 3; ++i)
        plans().SetSpendJson(PlanKindSim::Search, i, "");
    run = Run({ "raise-limits", "--amount", "50", "--search" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("本轮所有计划都被跳过"), std::string::npos) << run.err;
    EXPECT_TRUE(plans().Edits().empty());
    run = Run({ "raise-limits", "--amount", "50", "--search", "--dry-run" }); // the rehearsal fails alike
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("本轮所有计划都被跳过"), std::string::npos) << run.err;
    // and the run's writes are on record
    const CliRun journal = Run({ "journal" });
    ASSERT_EQ(journal.exitCode, 0) << journal.err;
    // The journal holds the earlier capped write with its old and new limit, 200 → 160.
    EXPECT_NE(journal.out.find("\t自动加价\t计划 3000000001 夏季连衣裙-搜索\t200\t160\t成功\n"), std::string::npos)
        << journal.out;
}

} // namespace
} // namespace shangque::test

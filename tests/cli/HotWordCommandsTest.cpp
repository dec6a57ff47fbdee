// shop-categories and hot-words as a child process against the simulator's merchant backend.
#include "BackendCommandFixture.h"

#include "backend/HotWordFinder.h"

namespace shangque::test {
namespace {

class HotWordCommandsTest : public BackendCommandTest { };

TEST_F(HotWordCommandsTest, ListsTheShopsCategoryLevels)
{
    // Without options the first level of categories is listed as name and id.
    CliRun run = Run({ "shop-categories" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "名称\tid\n女装\t1\n男装\t2\n鞋包\t3\n");
    run = Run({ "shop-categories", "--level", "3", "--parent", "101" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "名称\tid\n长裙\t10101\n短裙\t10102\n");
    // Levels 2 and 3 need a numeric --parent; a missing or malformed one is a usage error.
    EXPECT_EQ(Run({ "shop-categories", "--level", "2" }).exitCode, 2);
    EXPECT_EQ(Run({ "shop-categories", "--level", "2", "--parent", "1;2" }).exitCode, 2);

    // An expired login cookie must end as a failure with empty output.
    WriteFileBytes(dir / "cookies", "PASS_ID=expired\n");
    run = Run({ "shop-categories" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ""); // a failure is never an empty list
}

TEST_F(HotWordCommandsTest, QueriesEachWordAndNumbersTheRows)
{
    // Two words, the second empty. With categories chosen, an empty word is still queried, so two
    // requests are sent.
    CliRun run = Run({ "hot-words", "--cat1", "1", "--cat2", "101", "--days", "1", "夏季", "" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The header and the first row.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n', run.out.find('\n') + 1) + 1),
        "序号\t关键词\t搜索人气指数\t商品数量指数\t词优质指数\n1\t夏季\t1500\t300\t500\n");
    // Row numbering runs on across the queries, so a row from the second query is numbered 6.
    EXPECT_NE(run.out.find("\n6\t连衣裙\t1500\t300\t500\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "完成\n");
    const auto requests = sim().RequestsTo(HotWordFinder::kQueryPath);
    ASSERT_EQ(requests.size(), 2u);
    // The second request carries the empty query and the chosen categories and days.
    EXPECT_EQ(requests[1].body,
        R"({"index":0,"offset":1000,"cat_1_id":"1","cat_2_id":"101","cat_3_id":"","query":"","sort":"heat","asc":false,"days":"1"})");

    // --stdin reads one word per line; numbering again runs on, up to at least 10.
    run = Run({ "hot-words", "--stdin" }, "大码\n显瘦\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\n10\t显瘦 显瘦\t"), std::string::npos) << run.out;
}

TEST_F(HotWordCommandsTest, RefusesBadInputAndReportsFailures)
{
    // Cleared so that the check below covers only the usage errors.
    sim().ClearRequests();
    CliRun run = Run({ "hot-words" });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "请至少选择一个分类或填一个关键词\n");
    EXPECT_EQ(Run({ "hot-words", "" }).exitCode, 2); // only the empty word: nothing chosen
    EXPECT_EQ(Run({ "hot-words", "--cat1", "x1" }).exitCode, 2);
    EXPECT_EQ(Run({ "hot-words", "--cat2", "101", "a" }).exitCode, 2); // a level 2 needs its level 1
    EXPECT_EQ(Run({ "hot-words", "--days", "30", "a" }).exitCode, 2);
    // None of the refused argument sets sent a query.
    EXPECT_TRUE(sim().RequestsTo(HotWordFinder::kQueryPath).empty());

    // The platform refuses one word of the two; the run fails with that word named.
    run = Run({ "hot-words", "a", "封禁词" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "封禁词：该词暂不支持查询\n");
    // An HTTP 500 is reported with its status.
    sim().SetFault(HotWordFinder::kQueryPath, Fault(SimFaultKind::Http500));
    run = Run({ "hot-words", "a" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "服务器返回错误 500\n");
    sim().SetFault(HotWordFinder::kQueryPath, Fault(SimFaultKind::Captcha)); // at 200: still a failure
    run = Run({ "hot-words", "a" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "平台拒绝：请输入验证码\n");
}

} // namespace
} // namespace shangque::test

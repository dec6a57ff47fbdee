// shangque-cli activity-channels and activity-rank as a child process against the simulator.
#include "CategoryCliFixture.h"
#include "SimActivity.h"
#include "ranking/ActivityRankFinder.h"

namespace shangque::test {
namespace {

using ActivityCommandsTest = RankCliTest;

TEST_F(ActivityCommandsTest, ListsChannelsAndSubChannels)
{
    struct Case {
        std::vector<std::string> args;
        const char* out;
        const char* err;
    } cases[] = {
        { { "activity-channels" }, "名称\tid\n名品折扣\t111\n新品\t222\n爱逛街\t107\n9块9特卖\t113\n", "" },
        { { "activity-channels", "--channel", "爱逛街" }, "名称\tid\n逛街精选\t7001\n潮流男装\t7002\n", "" },
        { { "activity-channels", "--channel", "113" }, "名称\tid\n精选\t31\n女装\t32\n", "" },
        { { "activity-channels", "--channel", "新品" }, "", "新品没有二级分类\n" },
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(ActivityCommandsTest, WritesTheRowsOfTheHits)
{
    const CliRun run = Run({ "activity-rank", "--channel", "名品折扣", "--sub", "5001" }, "770002\r\n770001\r\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "序号\t主图\t宝贝id\t标题\t团购价\t销量\t发布日期\t活动排名");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "\t3");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 15), "\t2017-09-25\t250");
    EXPECT_EQ(run.err, "完成\n");
}

TEST_F(ActivityCommandsTest, RefusalsAndUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err;
    } cases[] = {
        { { "activity-rank", "--channel", "名品折扣", "770001" }, 1, "请选择二级分类再查询\n" },
        { { "activity-rank", "--channel", "nope", "770001" }, 2, nullptr },
        { { "activity-rank", "--channel", "新品", "--sub", "x1", "770001" }, 2, nullptr },
        { { "activity-rank", "--channel", "新品" }, 2, nullptr },
        { { "activity-rank", "--channel", "新品", "7700x1" }, 2, nullptr },
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        if (c.err)
            EXPECT_EQ(run.err, c.err);
        else
            EXPECT_FALSE(run.err.empty());
    }
}

// The exit code tells a check that could not be made from a real "no rank".
TEST_F(ActivityCommandsTest, AFailedCheckExitsOneAndARealNoRankExitsZero)
{
    const CliRun absent = Run({ "activity-rank", "--channel", "9块9特卖", "--sub", "31" }, " 123\t\n");
    EXPECT_EQ(absent.exitCode, 0) << absent.err;
    ASSERT_EQ(Lines(absent.out).size(), 2u); // the header and its row
    EXPECT_NE(Lines(absent.out)[1].find(ActivityRankFinder::kNotFoundText), std::string::npos);

    sim().SetFault("/penny/goods", Fault(SimFaultKind::Garbage));
    const CliRun failed = Run({ "activity-rank", "--channel", "9块9特卖", "--sub", "31", "123" });
    sim().ClearFaults();
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("could not be checked"), std::string::npos);
    EXPECT_NE(failed.err.find(": 123"), std::string::npos);
    EXPECT_EQ(failed.err.find("完成"), std::string::npos);
}

} // namespace
} // namespace shangque::test

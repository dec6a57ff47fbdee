// shangque-cli keyword-rank as a child process against the simulator.
#include "CliSimTest.h"
#include "SimGoods.h"
#include "store/KeywordHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace shangque::test {
namespace {

class KeywordRankCommandTest : public CliSimTest {
protected:
    // Each key is passed as a --host option pointing at the simulator.
    std::vector<std::string> SimHostKeys() const override
    {
        return {"search_api", "public_api", "mobile_web", "merchant"};
    }

    // Reads the stored history of sim_goods::kTargetId for one keyword, straight from Keywords.mdb
    // in the test's folder.
    std::vector<KeywordRecord> Records(const std::string& keyword)
    {
        KeywordHistory history(dir / "Keywords.mdb");
        history.OpenKeywordHistory();
        return history.Records(sim_goods::kTargetId, keyword);
    }
};

TEST_F(KeywordRankCommandTest, WritesTheListAndStoresTheHistory)
{
    // Two keywords over two pages. The second is never found, which shows "未找到排名" and empty goods
    // columns yet still exits 0.
    const CliRun run = Run({"keyword-rank", "--goods", "880001", "--pages", "2", "连衣裙", "无货词"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "序号\t关键字\t宝贝id\t宝贝标题\t团购价\t销量\t排名\t变化\t排名[推广位]\n"
              "1\t连衣裙\t880001\t夏季新款 女鞋 平底 单鞋 女鞋\t12.9\t1234\t7\t新\t7 [2]\n"
              "2\t无货词\t\t\t\t\t未找到排名\t新\t\n");
    EXPECT_EQ(run.err, "完成\n");
    ASSERT_EQ(Records("连衣裙").size(), 1u);
    EXPECT_EQ(Records("连衣裙")[0].ranking, "7");
    // A keyword that was not found is stored with ranking "0".
    EXPECT_EQ(Records("无货词").at(0).ranking, "0");
}

TEST_F(KeywordRankCommandTest, ReadsKeywordsFromStandardInputAndWritesJson)
{
    // The CRLF ending is trimmed and the blank line skipped, leaving one keyword.
    const CliRun run = Run({"--format", "json", "keyword-rank", "--goods", "880001", "--paid-only"}, "女鞋\r\n\r\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // 84 paid items and the goods item itself, one JSON object a line
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 85);
    EXPECT_NE(run.out.find(R"({"序号":"2","关键字":"女鞋","宝贝id":"880001")"), std::string::npos) << run.out;
    // The stored ranking can differ from the row number shown in the output.
    EXPECT_EQ(Records("女鞋").at(0).ranking, "5");
}

TEST_F(KeywordRankCommandTest, FailedChecksAndUsageErrors)
{
    // The first keyword's check fails. The second is still checked, and the run exits 1.
    const CliRun failed = Run({"keyword-rank", "--goods", "880001", "坏词", "女鞋"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.out.find("1\t坏词\t\t\t\t\t查询失败\t\t\n"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("2\t女鞋\t880001\t"), std::string::npos);
    // A failed check stores nothing.
    EXPECT_TRUE(Records("坏词").empty());

    const std::vector<std::vector<std::string>> usage = {
        {"keyword-rank", "--goods", "880001", "--pages", "7", "女鞋"},
        {"keyword-rank", "--goods", "880001", "--pages", "two", "女鞋"},
        {"keyword-rank", "--goods", "88x001", "女鞋"},
        {"keyword-rank", "--goods", "1;rm -rf x", "女鞋"},
        {"keyword-rank", "女鞋"},
        {"keyword-rank", "--goods", "880001"},
        {"keyword-rank", "--goods", "880001", "--bogus", "女鞋"},
    };
    // Cleared so that the final check covers only the usage errors.
    sim().ClearRequests();
    for (const auto& args : usage) {
        const CliRun run = Run(args);
        // Each case exits 2 with nothing on standard output and a message on standard error.
        EXPECT_EQ(run.exitCode, 2) << args[2];
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
    }
    // No usage error reached the search path.
    EXPECT_TRUE(sim().RequestsTo("/search").empty());
}

} // namespace
} // namespace shangque::test

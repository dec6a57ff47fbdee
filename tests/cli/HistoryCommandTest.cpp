// shangque-cli keyword-history and category-history as child processes over a prepared data folder.
#include "CliRun.h"
#include "TempDir.h"
#include "store/RankHistoryStore.h"
#include "store/CategoryHistory.h"
#include "store/KeywordHistory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace shangque::test {
namespace {

class HistoryCommandTest : public ::testing::Test {
protected:
    // Builds a keyword history with three rows for goods 123 and one for goods 77, and a category
    // history with one row for goods 456.
    void SetUp() override
    {
        KeywordHistory keywords(m_dir / "Keywords.mdb");
        ASSERT_TRUE(keywords.OpenKeywordHistory().ok);
        ASSERT_TRUE(keywords.StoreKeywordRank("123", "连衣裙", "5", "100", "12.9", "2017-12-05 09:03:07").ok);
        // A keyword with an apostrophe and a tab, ranking "0" and an empty sales value; the list
        // must show the tab escaped as \t.
        ASSERT_TRUE(keywords.StoreKeywordRank("123", "it's\tme", "0", "", "12.9", "2017-12-06 09:03:07").ok);
        ASSERT_TRUE(keywords.StoreKeywordRank("123", "连衣裙", "12", "103", "13.5", "2017-12-07 09:03:07").ok);
        ASSERT_TRUE(keywords.StoreKeywordRank("77", "裙子", "1", "1", "1", "2017-12-07 09:03:07").ok);
        CategoryHistory categories(m_dir / "ListRanking.mdb");
        ASSERT_TRUE(categories.OpenCategoryHistory().ok);
        // Empty level-2 and level-3 ranks, which show as empty cells in the list and as "-" in the
        // trend.
        ASSERT_TRUE(categories.StoreCategoryRank("456", "35", "", "", "2017-12-05 09:03:07", "100", "12.9").ok);
    }

    // Only the data folder is passed; these commands read local files and need no simulator.
    CliRun Run(const std::vector<std::string>& args)
    {
        std::vector<std::string> full { "--data-dir", m_dir.str() };
        full.insert(full.end(), args.begin(), args.end());
        return RunCliProcess(full);
    }

    TempDir m_dir;
};

TEST_F(HistoryCommandTest, ListsGoodsKeywordsAndRecords)
{
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        { { "keyword-history" }, "宝贝id\n123\n77\n" },
        { { "keyword-history", "--goods", "123" }, "序号\t关键词\n1\t连衣裙\n2\tit's\\tme\n" },
        { { "--format", "json", "keyword-history", "--goods", "77" }, "{\"序号\":\"1\",\"关键词\":\"裙子\"}\n" },
        { { "category-history" }, "宝贝id\n456\n" },
        { { "category-history", "--goods", "456" },
            "序号\t一级排名\t二级排名\t三级排名\t销量\t价格（元）\t查询时间\n1\t35\t\t\t100\t12.9\t2017-12-05 "
            "09:03:07\n" },
    };
    // Each case must exit 0 with exactly the given standard output.
    for (const auto& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args.back() << run.err;
        EXPECT_EQ(run.out, c.out) << c.args.back();
    }
}

TEST_F(HistoryCommandTest, PrintsTheTrendOptionText)
{
    CliRun run = Run({ "keyword-history", "--goods", "123", "--keyword", "连衣裙" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The keyword trend holds only the 连衣裙 rows, dated 12-05 and 12-07. Series 0 is sales (100,
    // 103), series 1 the ranking (5, 12) and series 2 the price (12.9, 13.5), matching the
    // StoreKeywordRank arguments.
    auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["series"][0]["data"], nlohmann::json::array({ 100, 103 }));
    EXPECT_EQ(json["series"][1]["data"], nlohmann::json::array({ 5, 12 }));
    EXPECT_EQ(json["series"][2]["data"], nlohmann::json::array({ 12.9, 13.5 }));

    run = Run({ "category-history", "--goods", "456", "--trend" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["title"]["text"], "456");
    EXPECT_EQ(json["series"][0]["data"], nlohmann::json::array({ 35 }));
    EXPECT_EQ(json["series"][1]["data"], nlohmann::json::array({ "-" })); // no level-2 rank: a gap
}

TEST_F(HistoryCommandTest, DeletesAGoodsItemsHistory)
{
    CliRun run = Run({ "keyword-history", "--goods", "123", "--delete" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "删除成功。\n");
    // Only goods 123 goes; 77 stays.
    EXPECT_EQ(Run({ "keyword-history" }).out, "宝贝id\n77\n");

    run = Run({ "category-history", "--goods", "456", "--delete" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Run({ "category-history" }).out, "宝贝id\n");
}

// A malformed or conflicting argument exits 2, and an unknown goods id exits 1; every case writes
// something to standard error.
TEST_F(HistoryCommandTest, RefusesBadArgumentsAndUnknownGoods)
{
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        { { "keyword-history", "--goods", "12a" }, 2 },
        { { "keyword-history", "--goods", "123;DROP TABLE idRecord" }, 2 },
        { { "keyword-history", "--keyword", "k" }, 2 },
        { { "keyword-history", "--goods", "123", "--keyword", "k", "--delete" }, 2 },
        { { "keyword-history", "extra" }, 2 },
        { { "keyword-history", "--goods", "999" }, 1 },
        { { "keyword-history", "--goods", "999", "--delete" }, 1 },
        { { "category-history", "--goods", "-1" }, 2 },
        { { "category-history", "--trend" }, 2 },
        { { "category-history", "--goods", "999", "--trend" }, 1 },
    };
    for (const auto& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.code) << c.args.back();
        EXPECT_FALSE(run.err.empty()) << c.args.back();
    }
    // None of the refused runs, including the --delete ones, changed what is stored.
    EXPECT_EQ(Run({ "keyword-history" }).out, "宝贝id\n123\n77\n");
}

TEST_F(HistoryCommandTest, AForeignFileIsReportedAndKept)
{
    // A separate folder, so the files from SetUp play no part.
    TempDir other;
    WriteFileBytes(other / "Keywords.mdb", "not a database");
    const CliRun run = RunCliProcess({ "--data-dir", other.str(), "keyword-history" });
    EXPECT_EQ(run.exitCode, 1);
    // it says what the file is not, that it was left as it is and what to do
    EXPECT_EQ(run.err.rfind(RankHistoryStore::ForeignFileMessage("Keywords.mdb") + "\n", 0), 0u);
    // The file is left byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(other / "Keywords.mdb"), "not a database");
}

} // namespace
} // namespace shangque::test

// The category rank history: one record per lookup in the goods item's table, IDrecord, refusals, the
// file of another kind, and the seven-series trend.
#include "store/CategoryHistory.h"
#include "store/RankHistoryStore.h"
#include "TempDir.h"
#include "chart/HistoryTrend.h"
#include "chart/TrendOptions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace shangque {
namespace {

using test::TempDir;

// Each test gets a fresh folder and a history that is already open.
class CategoryHistoryTest : public ::testing::Test {
protected:
    TempDir m_dir;
    // m_dir is declared before m_history, so the folder exists before the history's path is built
    // from it.
    CategoryHistory m_history { m_dir / "ListRanking.mdb" };

    void SetUp() override { ASSERT_TRUE(m_history.OpenCategoryHistory().ok); }
};

TEST_F(CategoryHistoryTest, StoresReadsAndDeletesRecordsOfAGoodsItem)
{
    // Empty second and third ranks are stored as empty strings, not refused.
    ASSERT_TRUE(m_history.StoreCategoryRank("456", "35", "", "", "2017-12-05 09:03:07", "100", "12.9").ok);
    ASSERT_TRUE(m_history.StoreCategoryRank("456", "30", "8", "2", "2017-12-06 09:03:07", "120", "13").ok);
    ASSERT_TRUE(m_history.StoreCategoryRank("789", "1", "1", "1", "2017-12-06 09:04:00", "", "").ok);
    // "456" was stored twice but is listed once.
    EXPECT_EQ(m_history.GoodsIds(), (std::vector<std::string> { "456", "789" }));

    // Records come back in the order they were stored.
    const auto records = m_history.Records("456");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].rank1, "35");
    EXPECT_EQ(records[0].rank2, "");
    EXPECT_EQ(records[0].rank3, "");
    EXPECT_EQ(records[0].time, "2017-12-05 09:03:07");
    EXPECT_EQ(records[0].sales, "100");
    EXPECT_EQ(records[0].price, "12.9");
    EXPECT_EQ(records[1].rank3, "2");

    ASSERT_TRUE(m_history.DeleteGoods("456").ok);
    // A second object on the same file shows the delete reached the file, not just this
    // connection.
    CategoryHistory reopened(m_history.File());
    ASSERT_TRUE(reopened.OpenCategoryHistory().ok);
    EXPECT_EQ(reopened.GoodsIds(), std::vector<std::string> { "789" });
    EXPECT_TRUE(reopened.Records("456").empty());
}

TEST_F(CategoryHistoryTest, GoodsIdsOtherThanDigitsAreRefused)
{
    // The refused ids include an empty id, letters, a space, SQL text and the name of the id table
    // itself.
    for (const char* id : { "", "4a6", "456 OR 1=1", "IDrecord", "456\"; DROP TABLE IDrecord; --" }) {
        const HistoryResult stored = m_history.StoreCategoryRank(id, "1", "2", "3", "t", "", "");
        EXPECT_FALSE(stored.ok) << id;
        EXPECT_EQ(stored.messages, std::vector<std::string> { "写入数据库失败，请关闭再开。" }) << id;
        const HistoryResult deleted = m_history.DeleteGoods(id);
        // Deleting a refused id fails with a message of its own, different from the store message.
        EXPECT_EQ(deleted.messages, std::vector<std::string> { "删除表内数据失败，请关闭再开。" }) << id;
        EXPECT_TRUE(m_history.Records(id).empty()) << id;
    }
    // No refused id left a trace in the id list.
    EXPECT_TRUE(m_history.GoodsIds().empty());
}

TEST_F(CategoryHistoryTest, TrendHasFiveNamedSeriesAndTwoEmptyOnes)
{
    ASSERT_TRUE(m_history.StoreCategoryRank("456", "35", "", "", "2017-12-05 09:03:07", "100", "12.9").ok);
    // Empty sales in the second record become 0 in the sales series. An empty rank instead becomes
    // the gap "-".
    ASSERT_TRUE(m_history.StoreCategoryRank("456", "30", "8", "2", "2017-12-06 09:03:07", "", "13.5").ok);
    JsonDoc options;
    const TrendResult trend = BuildCategoryTrend(m_history, "456", options);
    ASSERT_TRUE(trend.ok);
    const auto json = nlohmann::json::parse(trend.option_text);
    EXPECT_EQ(json["title"]["text"], "456");
    // The goods id serves as both the title and the subtitle.
    EXPECT_EQ(json["title"]["subtext"], "456");
    EXPECT_EQ(json["xAxis"]["data"], nlohmann::json::array({ "2017-12-05 09:03:07", "2017-12-06 09:03:07" }));
    // ranks on the reversed axis 0 with gaps ("-") where a level had no rank; sales and price on their own
    const nlohmann::json gap = "-";
    const struct {
        const char* name;
        nlohmann::json data;
        int axis;
    } expected[] = {
        { "一级排名", { 35, 30 }, 0 },
        { "二级排名", { gap, 8 }, 0 },
        { "三级排名", { gap, 2 }, 0 },
        { "销量", { 100, 0 }, 1 },
        { "价格", { 12.9, 13.5 }, 2 }, // prices as stored
        { "", nlohmann::json::array(), 0 },
        { "", nlohmann::json::array(), 0 },
    };
    // Five named series are followed by two empty ones, seven in all.
    ASSERT_EQ(json["series"].size(), std::size(expected));
    for (std::size_t n = 0; n < std::size(expected); ++n) {
        const auto& series = json["series"][n];
        EXPECT_EQ(series["name"], expected[n].name) << n;
        EXPECT_EQ(series["data"], expected[n].data) << n;
        EXPECT_EQ(series["yAxisIndex"], expected[n].axis) << n;
        EXPECT_EQ(series["type"], "line") << n;
        EXPECT_EQ(series["smooth"], true) << n;
    }
    EXPECT_EQ(json["series"][4]["data"], nlohmann::json::array({ 12.9, 13.5 }));
    EXPECT_NE(trend.option_text.find(R"("data":[12.9,13.5])"), std::string::npos); // not 12.900000000000000355
    EXPECT_EQ(json["series"][3]["areaStyle"]["normal"]["opacity"], 0.15); // sales lightly filled, on its own axis
    EXPECT_FALSE(json["series"][0].contains("areaStyle")); // a rank line is never hidden behind a fill
}

TEST(CategoryHistoryFiles, MissingFileIsCreatedAndAForeignFileIsKept)
{
    TempDir dir;
    CategoryHistory fresh(dir / "ListRanking.mdb");
    EXPECT_TRUE(fresh.OpenCategoryHistory().ok);
    // Opening a missing file creates it as an empty history.
    EXPECT_TRUE(std::filesystem::exists(dir / "ListRanking.mdb"));

    const std::string foreign = "<html>a page saved under the wrong name</html>";
    // Any bytes that are not a database count as a file of another kind.
    test::WriteFileBytes(dir / "other.mdb", foreign);
    CategoryHistory history(dir / "other.mdb");
    const HistoryResult opened = history.OpenCategoryHistory();
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(opened.foreign);
    EXPECT_EQ(opened.messages, std::vector<std::string> { RankHistoryStore::ForeignFileMessage("other.mdb") });
    // A history that failed to open cannot build a trend.
    EXPECT_FALSE(BuildCategoryTrend(history, "456").ok);
    // The foreign file's bytes are left exactly as they were.
    EXPECT_EQ(test::ReadFileBytes(dir / "other.mdb"), foreign);
}

TEST(TrendNumber, TruncatesTowardZeroAndReadsNonNumbersAsZero)
{
    const struct {
        const char* text;
        long long value;
    } cases[] = {
        { "12.9", 12 },
        { "13.5", 13 },
        { "15", 15 },
        { "0", 0 },
        { "", 0 },
        { "  7 ", 7 },
        { "-3.7", -3 },
        { "+4", 4 },
        { "abc", 0 },
        { "12abc", 0 },
        { "1e3", 1000 },
        { "nan", 0 },
        { "inf", 0 },
        { "99999999999999999999999", 9223372036854775807 },
    };
    // The whole text, apart from surrounding spaces, must be a number: "12abc" gives 0. An
    // exponent is read, so "1e3" gives 1000. nan and inf give 0, and a value too large for long
    // long is clamped to its maximum.
    for (const auto& c : cases)
        EXPECT_EQ(TrendNumber(c.text), c.value) << c.text;
}

} // namespace
} // namespace shangque

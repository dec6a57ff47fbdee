// The keyword rank history on a fresh data folder: tables per goods id, idRecord, refusals, the file
// of another kind that must survive, and the trend built from the stored records.
#include "store/KeywordHistory.h"
#include "store/RankHistoryStore.h"
#include "TempDir.h"
#include "chart/HistoryTrend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <thread>

namespace shangque {
namespace {

using test::TempDir;

// Each test gets a fresh folder and a history that is already open.
class KeywordHistoryTest : public ::testing::Test {
protected:
    TempDir m_dir;
    // m_dir is constructed first because it is declared first.
    KeywordHistory m_history { m_dir / "Keywords.mdb" };

    void SetUp() override { ASSERT_TRUE(m_history.OpenKeywordHistory().ok); }
};

TEST_F(KeywordHistoryTest, FirstStoreCreatesTableAndIdRecordLaterStoresOnlyAddRecords)
{
    // The first store for "123" creates its table and its idRecord entry.
    ASSERT_TRUE(m_history.StoreKeywordRank("123", "连衣裙", "5", "100", "12.9", "2017-12-05 09:03:07").ok);
    // A rank of "0" and empty sales are stored as typed, not refused.
    ASSERT_TRUE(m_history.StoreKeywordRank("123", "连衣裙", "0", "", "12.9", "2017-12-05 10:03:07").ok);
    ASSERT_TRUE(m_history.StoreKeywordRank("123", "裙子", "7", "101", "15", "2017-12-05 10:03:09").ok);
    ASSERT_TRUE(m_history.StoreKeywordRank("77", "裙子", "1", "1", "1", "2017-12-06 00:00:00").ok);

    EXPECT_EQ(m_history.GoodsIds(), (std::vector<std::string> { "123", "77" }));
    // Keywords come back once each, in the order they were first stored.
    EXPECT_EQ(m_history.Keywords("123"), (std::vector<std::string> { "连衣裙", "裙子" }));
    // Records are filtered by keyword, so the "裙子" record of the same goods id is left out.
    const auto records = m_history.Records("123", "连衣裙");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].ranking, "5");
    EXPECT_EQ(records[0].sales, "100");
    EXPECT_EQ(records[0].price, "12.9");
    EXPECT_EQ(records[0].time, "2017-12-05 09:03:07");
    EXPECT_EQ(records[1].ranking, "0");
    EXPECT_EQ(records[1].sales, "");

    // A second connection on the same file (the CLI, the next start) sees the same history.
    KeywordHistory again(m_history.File());
    ASSERT_TRUE(again.OpenKeywordHistory().ok);
    EXPECT_EQ(again.GoodsIds(), (std::vector<std::string> { "123", "77" }));
}

TEST_F(KeywordHistoryTest, KeywordsWithQuotesAndSqlAreStoredAsTyped)
{
    // The keywords hold quotes, SQL text, the LIKE wildcards '%' and '_', and a backslash. All
    // must round-trip exactly.
    const std::vector<std::string> keywords = { "it's", "a\"b", "'); DROP TABLE idRecord; --", "%_*", "<\\/>" };
    for (const auto& keyword : keywords)
        ASSERT_TRUE(m_history.StoreKeywordRank("123", keyword, "1", "2", "3", "t").ok) << keyword;
    EXPECT_EQ(m_history.Keywords("123"), keywords);
    for (const auto& keyword : keywords) {
        // Each keyword matches only itself: "%_*" must not act as a pattern that finds the other
        // records.
        const auto records = m_history.Records("123", keyword);
        ASSERT_EQ(records.size(), 1u) << keyword;
        EXPECT_EQ(records[0].keyword, keyword);
    }
    EXPECT_EQ(m_history.GoodsIds(), std::vector<std::string> { "123" });
}

TEST_F(KeywordHistoryTest, GoodsIdsOtherThanDigitsAreRefusedEverywhere)
{
    ASSERT_TRUE(m_history.StoreKeywordRank("123", "k", "1", "", "", "t").ok);
    // Besides letters and SQL, the refused ids include a leading space, a trailing newline, a
    // sign, a decimal point and full-width digits.
    const char* hostile[]
        = { "", "12a", "123; DROP TABLE idRecord", "\"123\"", " 123", "123\n", "-1", "1.5", "１２３", "idRecord" };
    for (const char* id : hostile) {
        const HistoryResult stored = m_history.StoreKeywordRank(id, "k", "1", "", "", "t");
        EXPECT_FALSE(stored.ok) << id;
        EXPECT_EQ(stored.messages, std::vector<std::string> { "数据写入表失败，请关闭再开。" }) << id;
        // Reads on a refused id return nothing rather than failing.
        EXPECT_TRUE(m_history.Keywords(id).empty()) << id;
        EXPECT_TRUE(m_history.Records(id, "k").empty()) << id;
        const HistoryResult deleted = m_history.DeleteGoods(id);
        EXPECT_FALSE(deleted.ok) << id;
        EXPECT_EQ(deleted.messages, std::vector<std::string> { "删除表内关键词失败，请关闭再开。" }) << id;
    }
    // The one valid id and its record survive all the refusals.
    EXPECT_EQ(m_history.GoodsIds(), std::vector<std::string> { "123" });
    EXPECT_EQ(m_history.Records("123", "k").size(), 1u);
}

TEST_F(KeywordHistoryTest, DeleteRemovesTableAndIdRecord)
{
    ASSERT_TRUE(m_history.StoreKeywordRank("123", "k", "1", "", "", "t").ok);
    ASSERT_TRUE(m_history.StoreKeywordRank("456", "k", "1", "", "", "t").ok);
    // "456" is stored too, so the delete must take out only the table and entry of "123".
    ASSERT_TRUE(m_history.DeleteGoods("123").ok);

    KeywordHistory reopened(m_history.File());
    ASSERT_TRUE(reopened.OpenKeywordHistory().ok);
    EXPECT_EQ(reopened.GoodsIds(), std::vector<std::string> { "456" });
    EXPECT_TRUE(reopened.Keywords("123").empty());
    // The goods id starts afresh when it is stored again.
    ASSERT_TRUE(reopened.StoreKeywordRank("123", "new", "2", "", "", "t").ok);
    EXPECT_EQ(reopened.Keywords("123"), std::vector<std::string> { "new" });
    // The re-stored "123" comes after "456", so the list follows the order ids were recorded, not
    // numeric order.
    EXPECT_EQ(reopened.GoodsIds(), (std::vector<std::string> { "456", "123" }));
}

TEST_F(KeywordHistoryTest, StoresFromWorkersAndReadsFromTheWindowDoNotCollide)
{
    constexpr int kWorkers = 4;
    constexpr int kStores = 15;
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };
    for (int w = 0; w < kWorkers; ++w) {
        // w is captured by value because the loop variable changes before the thread reads it.
        // Worker w stores 15 keywords under id 100 + w.
        threads.emplace_back([&, w] {
            for (int i = 0; i < kStores; ++i) {
                if (!m_history.StoreKeywordRank(std::to_string(100 + w), "k" + std::to_string(i), "1", "", "", "t").ok)
                    ++failures;
            }
        });
    }
    // A fifth thread reads ids and keywords while the workers write, as the window does.
    threads.emplace_back([&] {
        for (int i = 0; i < kStores; ++i) {
            for (const auto& id : m_history.GoodsIds())
                m_history.Keywords(id);
        }
    });
    for (auto& thread : threads)
        thread.join();
    // No store failed under the concurrent writes and reads.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(m_history.GoodsIds().size(), static_cast<std::size_t>(kWorkers));
    // "103" is the last worker's id; all 15 of its keywords must be present.
    EXPECT_EQ(m_history.Keywords("103").size(), static_cast<std::size_t>(kStores));
}

TEST_F(KeywordHistoryTest, TrendOfThreeRecordsTruncatesNumbersAndKeepsRecordOrder)
{
    const struct {
        const char* rank;
        const char* sales;
        const char* price;
        const char* time;
    } stored[] = {
        { "5", "100", "12.9", "2017-12-05 09:03:07" },
        { "0", "", "12.9", "2017-12-06 09:03:07" },
        { "12", "103", "13.5", "2017-12-07 09:03:07" },
    };
    for (const auto& s : stored)
        ASSERT_TRUE(m_history.StoreKeywordRank("123", "连衣裙", s.rank, s.sales, s.price, s.time).ok);
    // A record under another keyword must not show up in this keyword's trend.
    ASSERT_TRUE(m_history.StoreKeywordRank("123", "other", "99", "99", "99", "2017-12-06 10:00:00").ok);

    JsonDoc options;
    const TrendResult trend = BuildKeywordTrend(m_history, "连衣裙", "123", options);
    ASSERT_TRUE(trend.ok);
    const auto json = nlohmann::json::parse(trend.option_text);
    EXPECT_EQ(json["title"]["text"], "连衣裙");
    EXPECT_EQ(json["title"]["subtext"], "123");
    EXPECT_EQ(json["xAxis"]["data"],
        nlohmann::json::array({ "2017-12-05 09:03:07", "2017-12-06 09:03:07", "2017-12-07 09:03:07" }));
    // three value axes: ranks reversed (1 at the top), sales, price
    ASSERT_EQ(json["yAxis"].size(), 3u);
    EXPECT_EQ(json["yAxis"][0]["inverse"], true);
    EXPECT_EQ(json["yAxis"][0]["max"], 14); // beyond the worst rank (12), so its line never lies on the time axis
    EXPECT_EQ(json["yAxis"][2]["max"], 16); // beyond the highest price (13.5, 14 whole yuan)
    EXPECT_EQ(json["yAxis"][1]["name"], "销量");
    EXPECT_EQ(json["tooltip"]["trigger"], "axis");
    ASSERT_EQ(json["series"].size(), 7u);
    EXPECT_EQ(json["series"][0]["name"], "销量");
    // Empty sales are drawn as 0.
    EXPECT_EQ(json["series"][0]["data"], nlohmann::json::array({ 100, 0, 103 }));
    EXPECT_EQ(json["series"][0]["yAxisIndex"], 1);
    EXPECT_EQ(json["series"][1]["name"], "排名");
    EXPECT_EQ(json["series"][1]["data"], nlohmann::json::array({ 5, "-", 12 })); // not found: a gap
    EXPECT_EQ(json["series"][1]["yAxisIndex"], 0);
    EXPECT_EQ(json["series"][2]["name"], "价格");
    EXPECT_EQ(json["series"][2]["data"], nlohmann::json::array({ 12.9, 12.9, 13.5 })); // prices as stored
    EXPECT_EQ(json["series"][2]["yAxisIndex"], 2);
    // Four empty series pad the list to seven.
    for (int n = 3; n < 7; ++n) {
        EXPECT_EQ(json["series"][n]["name"], "");
        EXPECT_EQ(json["series"][n]["data"], nlohmann::json::array());
    }
    // The legend names all seven series, including the four empty ones.
    EXPECT_EQ(json["legend"]["data"], nlohmann::json::array({ "销量", "排名", "价格", "", "", "", "" }));
    // The options passed in are filled with the same document as the returned text.
    EXPECT_EQ(trend.option_text, options.ToText());
}

TEST(KeywordHistoryFiles, MissingFileIsCreatedFromTheEmptyDatabase)
{
    TempDir dir;
    // Neither the "data" folder nor the file exists yet.
    KeywordHistory history(dir / "data" / "Keywords.mdb");
    // A history only counts as open after OpenKeywordHistory succeeds.
    EXPECT_FALSE(history.IsOpen());
    const HistoryResult opened = history.OpenKeywordHistory();
    EXPECT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.empty());
    EXPECT_TRUE(history.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Keywords.mdb"));
    EXPECT_TRUE(history.GoodsIds().empty());
    EXPECT_TRUE(history.OpenKeywordHistory().ok); // already open
}

TEST(KeywordHistoryFiles, FileOfAnotherKindIsNeverOverwritten)
{
    TempDir dir;
    using namespace std::string_literals;
    // The string literal keeps the embedded '\0', so the whole text, including the bytes after it,
    // is written.
    const std::string foreign = "Standard Jet DB\0 not an SQLite file at all, but the user's own data\n"s;
    test::WriteFileBytes(dir / "Keywords.mdb", foreign);
    KeywordHistory history(dir / "Keywords.mdb");
    const HistoryResult opened = history.OpenKeywordHistory();
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(opened.foreign);
    EXPECT_EQ(opened.messages, std::vector<std::string> { RankHistoryStore::ForeignFileMessage("Keywords.mdb") });
    // The detail names the file so the reason can be traced.
    EXPECT_NE(opened.detail.find("Keywords.mdb"), std::string::npos) << opened.detail;
    // Stores fail on a history whose file is of another kind.
    EXPECT_FALSE(history.StoreKeywordRank("123", "k", "1", "", "", "t").ok);
    const TrendResult trend = BuildKeywordTrend(history, "k", "123");
    EXPECT_FALSE(trend.ok);
    // The trend fails with a message of its own when the connection is missing.
    EXPECT_EQ(trend.messages, std::vector<std::string> { "链接数据库失败，请关闭，再开。" });
    EXPECT_EQ(test::ReadFileBytes(dir / "Keywords.mdb"), foreign);
}

// FAT, exFAT and some network shares refuse hard links: the new history is put in place by an exclusive
// create and a rename instead, and a file made meanwhile by another process is still never replaced.
TEST(KeywordHistoryFiles, WithoutHardLinksTheFileIsMadeByExclusiveCreateAndRename)
{
    // The destructor clears the link hook even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { RankHistoryStore::SetLinkForTesting(nullptr); }
    } restore;
    // Every link attempt fails with EPERM, which forces the exclusive-create-and-rename path.
    RankHistoryStore::SetLinkForTesting([](const char*, const char*) {
        errno = EPERM; // what vfat answers
        return -1;
    });
    TempDir dir;
    KeywordHistory history(dir / "Keywords.mdb");
    const HistoryResult opened = history.OpenKeywordHistory();
    ASSERT_TRUE(opened.ok) << opened.detail;
    EXPECT_TRUE(history.StoreKeywordRank("123", "k", "1", "", "", "t").ok);
    EXPECT_EQ(history.GoodsIds(), std::vector<std::string> { "123" });
    // The only entry left in the folder is the history file.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "Keywords.mdb"); // no temporary file left behind

    // another process creates the file between our check and our placing: theirs is kept
    static std::filesystem::path s_target;
    s_target = dir / "other" / "Keywords.mdb";
    RankHistoryStore::SetLinkForTesting([](const char*, const char*) {
        // The hook makes an empty file at the target before failing, just as another process could
        // in between.
        test::WriteFileBytes(s_target, "");
        errno = EPERM;
        return -1;
    });
    KeywordHistory raced(s_target);
    EXPECT_TRUE(raced.OpenKeywordHistory().ok); // their empty file opens as an empty history
    EXPECT_TRUE(raced.GoodsIds().empty());
}

TEST(KeywordHistoryFiles, FailedStoreAndDeleteTellTheirOwnReason)
{
    // The detail is the reason of the statement that failed, not the one left by an earlier call: each
    // history is fresh and never opened, so before the call there is no reason at all.
    TempDir dir;
    // Never opened, so deleting fails with the reason "database not open".
    KeywordHistory deleting(dir / "Keywords.mdb");
    const HistoryResult deleted = deleting.DeleteGoods("123");
    EXPECT_FALSE(deleted.ok);
    EXPECT_EQ(deleted.messages, std::vector<std::string> { KeywordHistory::kDropFailedMessage });
    EXPECT_EQ(deleted.detail, "database not open");

    // A separate object keeps the failed delete above from leaving a reason behind for this store.
    KeywordHistory storing(dir / "Keywords.mdb");
    const HistoryResult stored = storing.StoreKeywordRank("123", "k", "1", "", "", "t");
    EXPECT_FALSE(stored.ok);
    EXPECT_EQ(stored.messages, std::vector<std::string> { KeywordHistory::kStoreFailedMessage });
    EXPECT_EQ(stored.detail, "database not open");
}

TEST(KeywordHistoryFiles, FolderThatCannotBeMadeGivesBothMessages)
{
    TempDir dir;
    // A file stands where the data folder must be made.
    test::WriteFileBytes(dir / "blocker", "a file where the data folder should be");
    KeywordHistory history(dir / "blocker" / "Keywords.mdb");
    const HistoryResult opened = history.OpenKeywordHistory();
    EXPECT_FALSE(opened.ok);
    // Both messages come back, the create failure first and then the connection failure.
    EXPECT_EQ(opened.messages,
        (std::vector<std::string> { "创建关键词数据库失败，请关闭再开。", "链接数据库失败，请关闭再开。" }));
}

} // namespace
} // namespace shangque

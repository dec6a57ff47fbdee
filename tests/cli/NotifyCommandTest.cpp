// shangque-cli notify-test, global --notify on the rank commands, the "变化" column and the history
// exports, as child processes against the simulator's robots.
#include "CliSimTest.h"
#include "SimGoods.h"
#include "SimRobots.h"
#include "store/CategoryHistory.h"
#include "store/KeywordHistory.h"
#include "table/CsvFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace shangque::test {
namespace {

namespace fs = std::filesystem;

// Points the search, public and mobile hosts at the simulator. It clears the simulated robots
// before and after each test, so each test sees only the messages its own runs sent.
class NotifyCommandTest : public CliSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return { "search_api", "public_api", "mobile_web" }; }
    void SetUp() override
    {
        CliSimTest::SetUp();
        SimRobots::Clear();
    }
    void TearDown() override
    {
        SimRobots::Clear();
        CliSimTest::TearDown();
    }

    // Writes setsoft.ini with a [notify] section and CRLF line endings, then sets its permissions.
    // The default leaves it readable and writable by the owner only.
    void Settings(const std::string& lines, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
    {
        WriteFileBytes(dir / "setsoft.ini", "[notify]\r\n" + lines);
        fs::permissions(dir / "setsoft.ini", perms);
    }
    // Builds a DingTalk webhook line on the simulator's robot endpoint; the token picks which
    // simulated robot receives.
    std::string DingTalk(const std::string& token) const
    {
        return "dingtalk_webhook=" + sim().BaseUrl() + "/robot/send?access_token=" + token + "\r\n";
    }
};

TEST_F(NotifyCommandTest, TestMessageIsSignedWithTheSecretOfAnOwnerOnlyFile)
{
    // Gives the simulated "shop" robot the same secret the settings file holds, so a correctly
    // signed message is accepted.
    SimRobots::SetSecret("shop", "SECshop");
    Settings(DingTalk("shop") + "dingtalk_secret=SECshop\r\n");
    CliRun run = Run({ "notify-test" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].signed_ok);
    EXPECT_NE(received[0].content.find("测试消息"), std::string::npos);
    // The secret must not be echoed on standard error.
    EXPECT_EQ(run.err.find("SECshop"), std::string::npos);

    // readable by others: the secret is refused, nothing is sent, the reason is given
    SimRobots::Clear();
    // Adding the others' read bit makes the program refuse the secret, even though the contents
    // are unchanged.
    Settings(DingTalk("shop") + "dingtalk_secret=SECshop\r\n",
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    run = Run({ "notify-test" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("chmod 600"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("SECshop"), std::string::npos);
    EXPECT_TRUE(SimRobots::Received().empty());
}

TEST_F(NotifyCommandTest, TestMessageFailuresNameTheChannelAndExitOne)
{
    Settings("wecom_webhook=" + sim().BaseUrl() + "/cgi-bin/webhook/send?key=k1\r\n" + DingTalk("d1"));
    // The simulated WeCom robot with key k1 answers with a bad-token error, whose code 93000 must
    // show in the message.
    SimRobots::Script("k1", { "badtoken" });
    CliRun run = Run({ "notify-test", "--channel", "wecom" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("企业微信机器人"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("93000"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("k1"), std::string::npos); // the key is never printed
    ASSERT_EQ(SimRobots::Received().size(), 1u);
    EXPECT_EQ(SimRobots::Received()[0].robot, "wecom"); // --channel: the 钉钉 robot is left alone

    fs::remove(dir / "setsoft.ini");
    run = Run({ "notify-test" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("提醒未设置"), std::string::npos) << run.err;
    // An unknown channel name is a usage error, not a failed send.
    EXPECT_EQ(Run({ "notify-test", "--channel", "qq" }).exitCode, 2);
}

TEST_F(NotifyCommandTest, KeywordRankShowsTheChangeAndAlertsADrop)
{
    {
        // The history lives in its own scope so it is closed before the child opens the same file.
        // The stored rank 1 is the previous rank the change is measured from.
        KeywordHistory history(dir / "Keywords.mdb");
        ASSERT_TRUE(history.OpenKeywordHistory().ok);
        ASSERT_TRUE(history.StoreKeywordRank(sim_goods::kTargetId, "女鞋", "1", "", "", "2026-12-01 10:00:00").ok);
    }
    // The drop threshold is 3 places. The simulator ranks the goods 5th, a drop of 4 from the
    // stored 1, which shows as ↓4 and is enough to alert.
    Settings(DingTalk("ranks") + "rank_drop_places=3\r\n");
    CliRun run = Run({ "--notify", "keyword-rank", "--goods", sim_goods::kTargetId, "女鞋" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\t排名\t变化\t排名[推广位]\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\t5\t↓4\t"), std::string::npos) << run.out;
    auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].content.find("排名下降"), std::string::npos);
    EXPECT_NE(received[0].content.find("第1名 → 第5名"), std::string::npos) << received[0].content;

    // the same rank again: "-" and no alert
    SimRobots::Clear();
    // The previous run stored rank 5, so this run sees no change.
    run = Run({ "--notify", "keyword-rank", "--goods", sim_goods::kTargetId, "女鞋" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("\t5\t-\t"), std::string::npos) << run.out;
    EXPECT_TRUE(SimRobots::Received().empty());

    // --notify without a configured channel is refused before any lookup
    fs::remove(dir / "setsoft.ini");
    run = Run({ "--notify", "keyword-rank", "--goods", sim_goods::kTargetId, "女鞋" });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
}

TEST_F(NotifyCommandTest, HistoriesExportAsCsvThatReadsBack)
{
    {
        // Three keyword rows and one category row are stored, then closed at the end of the scope,
        // before any export runs.
        KeywordHistory keywords(dir / "Keywords.mdb");
        ASSERT_TRUE(keywords.OpenKeywordHistory().ok);
        ASSERT_TRUE(keywords.StoreKeywordRank("123", "连衣裙", "5", "100", "12.9", "2017-12-05 09:03:07").ok);
        // A keyword holding a comma and quotes checks CSV quoting on the way out and back in.
        ASSERT_TRUE(keywords.StoreKeywordRank("123", "a,\"b\"", "0", "", "12.9", "2017-12-06 09:03:07").ok);
        ASSERT_TRUE(keywords.StoreKeywordRank("123", "连衣裙", "12", "103", "13.5", "2017-12-07 09:03:07").ok);
        CategoryHistory categories(dir / "ListRanking.mdb");
        ASSERT_TRUE(categories.OpenCategoryHistory().ok);
        ASSERT_TRUE(categories.StoreCategoryRank("456", "35", "", "7", "2017-12-05 09:03:07", "100", "12.9").ok);
    }
    CliRun run = Run({ "keyword-history", "--goods", "123", "--export", (dir / "k.csv").string() });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ReadFileBytes(dir / "k.csv");
    // The export starts with the UTF-8 byte order mark.
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<CsvRow> expected = { { "关键词", "排名", "销量", "价格", "时间" },
        { "连衣裙", "5", "100", "12.9", "2017-12-05 09:03:07" }, { "a,\"b\"", "0", "", "12.9", "2017-12-06 09:03:07" },
        { "连衣裙", "12", "103", "13.5", "2017-12-07 09:03:07" } };
    // Reading the text back yields exactly the header and the stored rows in stored order, empty
    // fields included.
    EXPECT_EQ(ReadCsvText(text), expected);

    run = Run({ "category-history", "--goods", "456", "--export", (dir / "c.csv").string() });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<CsvRow> categoryRows = { { "一级排名", "二级排名", "三级排名", "销量", "价格（元）", "查询时间" },
        { "35", "", "7", "100", "12.9", "2017-12-05 09:03:07" } };
    EXPECT_EQ(ReadCsvText(ReadFileBytes(dir / "c.csv")), categoryRows);

    // A goods id with no history is a failure and creates no file.
    EXPECT_EQ(Run({ "keyword-history", "--goods", "999", "--export", (dir / "x.csv").string() }).exitCode, 1);
    EXPECT_FALSE(fs::exists(dir / "x.csv"));
    // A target directory that does not exist fails the export with 1.
    EXPECT_EQ(Run({ "keyword-history", "--goods", "123", "--export", (dir / "no" / "k.csv").string() }).exitCode, 1);
    // Leaving out --goods is a usage error.
    EXPECT_EQ(Run({ "keyword-history", "--export", (dir / "k.csv").string() }).exitCode, 2);
}

} // namespace
} // namespace shangque::test

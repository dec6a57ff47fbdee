// The pure rules of the alerts: the 钉钉 signature, masking, thresholds, "变化" texts, settings and CSV.
#include "notify/AlertRules.h"
#include "TempDir.h"
#include "notify/DingTalkSign.h"
#include "notify/Masking.h"
#include "notify/NotifyMessage.h"
#include "notify/NotifySettings.h"
#include "ranking/RankChange.h"
#include "store/SettingsFile.h"
#include "table/CsvFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace shangque::test {
namespace {

// Worked example, computed independently with:
//   printf '%s\n%s' 1700000000000 SEC0123456789abcdef | openssl dgst -sha256 -hmac SEC0123456789abcdef -binary | base64
TEST(DingTalkSignTest, MatchesAWorkedExample)
{
    // The signature for a fixed secret and a timestamp in milliseconds.
    EXPECT_EQ(DingTalkSignature("SEC0123456789abcdef", 1700000000000), "TSZbRFUuvaSQaRKUpF970OPCb2/LcQAP3wOvwZIzBZk=");
    // The signed URL keeps the original query and appends timestamp and sign, with the '/' and '='
    // of the base64 sign percent-encoded.
    EXPECT_EQ(SignedDingTalkUrl(
                  "https://oapi.dingtalk.com/robot/send?access_token=abc", "SEC0123456789abcdef", 1700000000000),
        "https://oapi.dingtalk.com/robot/send?access_token=abc&timestamp=1700000000000"
        "&sign=TSZbRFUuvaSQaRKUpF970OPCb2%2FLcQAP3wOvwZIzBZk%3D");
    // A space becomes %20 rather than '+', and '+', '/' and '=' are each encoded.
    EXPECT_EQ(FormUrlEncode("a+b/c=d e"), "a%2Bb%2Fc%3Dd%20e");
}

TEST(MaskingTest, KeepsOnlyWhatTheAlertMayShow)
{
    // A phone number is reduced to its digits and a leading 86 is dropped before masking. Eleven
    // digits show the first three, four stars and the last four.
    const std::pair<const char*, const char*> phones[] = { { "13812345678", "138****5678" },
        { "+86 138-1234-5678", "138****5678" }, { "8613812345678", "138****5678" }, { "12345", "*****" }, { "", "" },
        // only a number that keeps at least 4 digits hidden shows its ends; a shorter one shows none
        { "12345678", "********" }, { "0101234567", "**********" }, { "123456789012", "123*****9012" } };
    // There is one star per hidden digit. Twelve digits keep 3 + 4 and show 5 stars, while 8 or 10
    // digits would leave only 1 or 3 hidden, so every digit becomes a star.
    for (const auto& [phone, masked] : phones)
        EXPECT_EQ(MaskPhone(phone), masked) << phone;
    // After leading spaces are trimmed, a name keeps its first character plus a single star,
    // whatever its length. The emoji case shows that the first character is a whole UTF-8 code
    // point, not one byte.
    const std::pair<const char*, const char*> names[]
        = { { "张三丰", "张*" }, { "Tom", "T*" }, { " 李四", "李*" }, { "", "" }, { "😀ab", "😀*" } };
    for (const auto& [name, masked] : names)
        EXPECT_EQ(MaskName(name), masked) << name;
}

TEST(MaskingTest, MessagesNeverCarryWholePersonalData)
{
    // The second row has no name or phone, so its line ends after the time with no buyer part.
    const NotifyMessage refunds
        = NewRefundsMessage({ { "880001", "12.9", "2026-12-13 10:00:00", "张三丰", "13812345678" },
            { "880002", "5", "2026-12-13 10:01:00", "", "" } });
    EXPECT_EQ(refunds.text,
        "【商鹊】新退款申请 2 条\n1. 宝贝id 880001 金额 12.9元 2026-12-13 10:00:00 买家 张* 138****5678\n"
        "2. 宝贝id 880002 金额 5元 2026-12-13 10:01:00");
    // Both the chat text and the JSON body are searched for the full phone number and for the
    // hidden part of the name.
    for (const std::string& text : { refunds.text, refunds.json }) {
        EXPECT_EQ(text.find("13812345678"), std::string::npos);
        EXPECT_EQ(text.find("三丰"), std::string::npos);
    }
    EXPECT_NE(refunds.json.find("\"event\":\"refund\""), std::string::npos);
    EXPECT_NE(NewGroupOrdersMessage({ { "1", "", "", "王五", "" } }).text.find("王*"), std::string::npos);
}

TEST(MaskingTest, AlertsCarryWhatTheMerchantNeedsToAct)
{
    // The order number is set outside the constructor fields; when present it comes first in the
    // line, before the goods id.
    AlertRow refund { "880001", "19.9", "2026-12-13 10:00:00", "张三", "13800131000" };
    refund.order_sn = "201212-445566000000";
    EXPECT_EQ(NewRefundsMessage({ refund }).text,
        "【商鹊】新退款申请 1 条\n1. 订单号 201212-445566000000 宝贝id 880001 金额 19.9元 2026-12-13 10:00:00 买家 张* "
        "138****1000");
    // A group row has no amount or time. Its line shows the group order id, goods id, hours left,
    // masked buyer and the full join link.
    AlertRow group { "300101", "", "", "小明", "" };
    group.group_order_id = "11";
    group.hours_left = "1.5";
    group.join_link = "https://m.example.com/group500.html?group_order_id=11&cid=nogroup_expire_mms_200100";
    const NotifyMessage groups = NewGroupOrdersMessage({ group });
    EXPECT_EQ(groups.text,
        "【商鹊】新开团 1 个\n1. 开团单号 11 宝贝id 300101 剩余1.5小时 买家 小* 参团链接 "
        "https://m.example.com/group500.html?group_order_id=11&cid=nogroup_expire_mms_200100");
    EXPECT_NE(groups.json.find(R"("group_order_id":"11")"), std::string::npos);
}

TEST(SplitTextTest, SplitsAtLineEndsWithinTheLimitAndLosesNothing)
{
    struct Case {
        std::string text;
        std::size_t limit;
    };
    // 120 numbered order lines joined by single newlines, long enough to need several parts at
    // both limits.
    std::string lines;
    for (int i = 1; i <= 120; ++i)
        lines += (i > 1 ? "\n" : "") + std::to_string(i) + ". 订单号 201212-445566" + std::to_string(100000 + i);
    const Case cases[] = {
        { "短消息", 2048 }, // fits: one part, as it is
        { lines, 2048 },
        { lines, 500 },
        { std::string(5000, 'x') + "\n尾", 2048 }, // one line longer than the limit: cut between characters
        { std::string(3000, 'y') + "好" + std::string(3000, 'y'), 2048 },
    };
    for (const Case& c : cases) {
        const std::vector<std::string> parts = SplitText(c.text, c.limit);
        std::string joined;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            // The size is checked before the continuation mark is removed, so the byte limit
            // covers the mark as well.
            EXPECT_LE(parts[k].size(), c.limit) << k;
            std::string part = parts[k];
            if (k > 0) { // the continuation mark, then the text
                // The mark for part k+1 of n; the second of three parts starts with "（续2/3）" and a
                // newline, and the first part has no mark.
                const std::string mark = "（续" + std::to_string(k + 1) + "/" + std::to_string(parts.size()) + "）\n";
                ASSERT_EQ(part.rfind(mark, 0), 0u) << part.substr(0, 40);
                part.erase(0, mark.size());
            }
            joined += part;
        }
        // nothing lost: only the line breaks at the cuts are gone
        std::string original = c.text;
        // Newlines are removed on both sides because a cut made at a line end drops that newline
        // and the marks add their own.
        std::erase(original, '\n');
        std::erase(joined, '\n');
        EXPECT_EQ(joined, original) << c.text.substr(0, 20);
    }
    // At 2048 bytes the 120 lines fit in exactly three parts.
    EXPECT_EQ(SplitText(lines, 2048).size(), 3u);
}

TEST(AlertRulesTest, RankDropsAndGrowthThresholds)
{
    struct Case {
        RankMove move;
        bool drop;
    };
    // Builds a move for a fixed keyword and goods id; only the two places and the two flags vary.
    const auto move = [](int previous, int current, bool hasPrevious = true, bool failed = false) {
        return RankMove { "关键词", "1", "女鞋", previous, current, hasPrevious, failed };
    };
    const Case cases[] = {
        { move(5, 15), true }, // exactly N places
        { move(5, 14), false },
        { move(5, 0), true }, // fell off the pages
        { move(15, 5), false }, // rose
        { move(5, 0, true, true), false }, // a failed check is no drop
        { move(0, 0, false), false }, // first record
        { move(0, 40), false }, // was not on the pages before
        { move(0, 0), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRankDrop(c.move, 10), c.drop) << c.move.previous << " -> " << c.move.current;

    // ReachesGrowth(previous, current, threshold): going from 100 to 150 is exactly 50 and counts,
    // 149 falls one short, a decrease never counts, and threshold 0 never fires.
    EXPECT_TRUE(ReachesGrowth(100, 150, 50));
    EXPECT_FALSE(ReachesGrowth(100, 149, 50));
    EXPECT_FALSE(ReachesGrowth(150, 100, 50));
    EXPECT_FALSE(ReachesGrowth(100, 150, 0));
}

TEST(RankChangeTest, TextsOfTheChangeColumn)
{
    struct Case {
        PreviousRank previous;
        int place;
        bool failed;
        const char* text;
    };
    // A rise shows ↑ with the places gained (9 to 6 is ↑3) and a fall shows ↓ (5 to 17 is ↓12). A
    // failed check shows nothing, and a previous place of 0 counts as unranked, so 0 to 7 is "新"
    // and 0 to 0 is "-".
    const Case cases[] = {
        { { false, 0 }, 6, false, "新" },
        { { true, 6 }, 6, false, "-" },
        { { true, 9 }, 6, false, "↑3" },
        { { true, 5 }, 17, false, "↓12" },
        { { true, 5 }, 0, true, "" },
        { { false, 0 }, 0, true, "" },
        { { true, 5 }, 0, false, "掉出" },
        { { true, 0 }, 7, false, "新" },
        { { true, 0 }, 0, false, "-" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RankChangeText(c.previous, c.place, c.failed), c.text) << c.previous.place << " -> " << c.place;
    // RankPlace reads the stored place text as a number; text that is not a number, and empty
    // text, both give 0.
    EXPECT_EQ(RankPlace("12"), 12);
    EXPECT_EQ(RankPlace("未找到排名"), 0);
    EXPECT_EQ(RankPlace(""), 0);
}

class NotifySettingsTest : public ::testing::Test {
protected:
    // Sets the file's permissions before loading because the loader looks at the file mode as well
    // as the text.
    SettingsFile Write(const std::string& text, std::filesystem::perms perms)
    {
        const auto path = dir / "setsoft.ini";
        WriteFileBytes(path, text);
        std::filesystem::permissions(path, perms);
        SettingsFile file(path);
        EXPECT_TRUE(file.Load());
        return file;
    }
    TempDir dir;
};

TEST_F(NotifySettingsTest, DefaultsAndBadThresholds)
{
    std::vector<std::string> problems;
    auto settings = NotifySettings::Load(
        Write("[notify]\r\n", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write), &problems);
    // An empty [notify] section gives the defaults of 10 places and growth 50, with no robot
    // configured.
    EXPECT_EQ(settings.rank_drop_places, 10);
    EXPECT_EQ(settings.competitor_growth, 50);
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(settings.AnyRobot());

    // A value that is not a number and a zero each fall back to the default and each add one
    // problem.
    settings = NotifySettings::Load(
        Write("[notify]\r\nrank_drop_places=abc\r\ncompetitor_growth=0\r\n", std::filesystem::perms::owner_all),
        &problems);
    EXPECT_EQ(settings.rank_drop_places, 10);
    EXPECT_EQ(settings.competitor_growth, 50);
    EXPECT_EQ(problems.size(), 2u);
}

TEST_F(NotifySettingsTest, TakesTheSecretOnlyFromAnOwnerOnlyFile)
{
    const std::string text = "[notify]\r\ndingtalk_webhook=https://oapi.dingtalk.com/robot/send?access_token=t\r\n"
                             "dingtalk_secret=SECabc\r\nrank_drop_places=3\r\n";
    std::vector<std::string> problems;
    auto settings = NotifySettings::Load(
        Write(text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write), &problems);
    EXPECT_EQ(settings.dingtalk_secret, "SECabc");
    EXPECT_EQ(settings.rank_drop_places, 3);
    EXPECT_TRUE(problems.empty());
    // From an owner-only file the secret is taken, and the webhook yields one channel.
    EXPECT_EQ(BuildNotifyChannels(settings, NotifyChannelSet::All, nullptr, &problems).size(), 1u);

    settings = NotifySettings::Load(Write(text,
                                        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                                            | std::filesystem::perms::group_read | std::filesystem::perms::others_read),
        &problems);
    // Once group and others can read the file, the secret is dropped and the single problem asks
    // for chmod 600 without quoting the secret.
    EXPECT_EQ(settings.dingtalk_secret, "");
    EXPECT_TRUE(settings.secret_refused);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("chmod 600"), std::string::npos);
    EXPECT_EQ(problems[0].find("SECabc"), std::string::npos);
    // unsigned messages would only be turned away: the robot is left out, with a reason
    EXPECT_TRUE(BuildNotifyChannels(settings, NotifyChannelSet::All, nullptr, &problems).empty());
    // BuildNotifyChannels appends its own reason to the same list, which makes two.
    EXPECT_EQ(problems.size(), 2u);
}

TEST(NotifyWebhookTest, RobotsOnlyOverHttpsExceptOnThisMachine)
{
    const std::tuple<const char*, bool, bool> cases[] = {
        { "https://oapi.dingtalk.com/robot/send?access_token=t", true, true },
        { "http://oapi.dingtalk.com/robot/send?access_token=t", true, false },
        { "http://127.0.0.1:8080/robot/send?access_token=t", true, true },
        { "http://intranet.example/hook", false, true },
        { "ftp://example.com/hook", false, false },
        { "https://user:pw@example.com/hook", false, false },
        { "https://", false, false },
        { "https://example.com/a b", false, false },
    };
    for (const auto& [url, robot, usable] : cases)
        EXPECT_EQ(IsUsableWebhook(url, robot), usable) << url;
}

TEST(CsvFileTest, RoundTripWithBomQuotesAndLineBreaks)
{
    const CsvRow header = { "关键词", "排名" };
    const std::vector<CsvRow> rows = { { "女鞋", "5" }, { "a,b", "say \"hi\"" }, { "two\r\nlines", "" } };
    const std::string text = CsvText(header, rows);
    // The text starts with the UTF-8 byte order mark.
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // A field holding quotes is wrapped in quotes and its inner quotes are doubled.
    EXPECT_NE(text.find("\"say \"\"hi\"\"\""), std::string::npos);
    std::vector<CsvRow> expected = { header };
    expected.insert(expected.end(), rows.begin(), rows.end());
    // Reading back yields the header as the first row, then the data rows, with the comma and the
    // CRLF inside fields kept.
    EXPECT_EQ(ReadCsvText(text), expected);

    TempDir dir;
    ASSERT_TRUE(WriteCsvFile(dir / "h.csv", header, rows));
    // The written file matches CsvText's output byte for byte.
    EXPECT_EQ(ReadFileBytes(dir / "h.csv"), text);
    std::string error;
    // Writing into a folder that does not exist fails and fills error.
    EXPECT_FALSE(WriteCsvFile(dir / "missing" / "h.csv", header, rows, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace shangque::test

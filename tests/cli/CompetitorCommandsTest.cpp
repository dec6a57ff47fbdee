// shangque-cli competitor, competitor-sample and competitor-records as child processes against the simulator.
#include "CategoryCliFixture.h"
#include "RefusalAnswers.h"
#include "SimFaults.h"
#include "SimGoods.h"
#include "SimShop.h"
#include "monitor/SalesSampleStore.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace shangque::test {
namespace {

// Adds a direct read of the sales samples that the commands store in the test's data folder.
class CompetitorCommandsTest : public RankCliTest {
protected:
    std::vector<SalesSample> Stored(const std::string& goods_id)
    {
        SalesSampleStore store(dir / "data.db");
        // A missing database reads as no samples, so the "nothing stored" checks also pass when no
        // file was made.
        if (!store.OpenExisting())
            return {};
        // A failed read also counts as an empty list.
        return store.Samples(goods_id).value_or(std::vector<SalesSample> {});
    }
};

TEST_F(CompetitorCommandsTest, LooksGoodsUpAsTheGridShowsThem)
{
    // The second row, for sim_goods::kShortSnId, carries id 880105, and the repeated 880102 is
    // dropped.
    CliRun run = Run({ "competitor", "880102", sim_goods::kShortSnId, "880102" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u); // the repeated id once
    EXPECT_EQ(lines[0], "序号\t主图\t宝贝id\t总销量\t日均销量\t创建日期\t发布天数\t价格\t是否监控\t监控记录\t查询时间");
    EXPECT_EQ(lines[1].rfind("1\t" + sim().BaseUrl() + "/img/goods/880102.jpg\t880102\t1000\t", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("\t2017-12-11\t"), std::string::npos);
    EXPECT_NE(lines[2].find("\t880105\t"), std::string::npos);
    EXPECT_NE(lines[2].find("\t\t\t\t"), std::string::npos); // no date, no days, no daily sales
    // A plain lookup must not create the sample database or the monitored-id list "idjl".
    EXPECT_FALSE(std::filesystem::exists(dir / "data.db")); // writes nothing
    EXPECT_FALSE(std::filesystem::exists(dir / "idjl"));
    // --history with no idjl prints only the header and explains why on standard error.
    run = Run({ "competitor", "--history" }); // nothing monitored yet: an empty grid, and why
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Lines(run.out).size(), 1u);
    EXPECT_EQ(run.err, "还没有监控过的宝贝\n");

    // Ids come from standard input when none are given; the blank line is skipped and the repeat
    // collapsed, leaving the header and one row.
    run = Run({ "competitor" }, "880103\n\n880103\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 2u);

    // what the platform answers when polled often: a failed row and exit 1, never an empty row
    for (const RefusalCase& refusal : RefusalCases()) {
        // Each refusal kind from RefusalCases is served on the goods path, and the platform's own
        // message must reach standard error.
        sim().SetFault("/v3/goods/", refusal.fault);
        run = Run({ "competitor", "880103" });
        EXPECT_EQ(run.exitCode, 1) << refusal.name;
        EXPECT_EQ(run.err, "宝贝id 880103 查询失败：" + refusal.message + "\n") << refusal.name;
        // The header plus one row in which every data column reads as failed.
        ASSERT_EQ(Lines(run.out).size(), 2u) << refusal.name;
        EXPECT_NE(Lines(run.out)[1].find("\t880103\t查询失败\t查询失败\t查询失败\t查询失败\t查询失败\t"),
            std::string::npos)
            << refusal.name;
    }
    // no answer at all: the reason follows "查询失败：" once
    sim().SetFault("/v3/goods/", Fault(SimFaultKind::Reset));
    run = Run({ "competitor", "880103" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("宝贝id 880103 查询失败：", 0), 0u) << run.err;
    // With a reset connection the failure text must not appear twice in a row.
    EXPECT_EQ(run.err.find("查询失败：查询失败"), std::string::npos) << run.err;
    sim().ClearFaults();
}

TEST_F(CompetitorCommandsTest, RefusesBadInput)
{
    // Cleared so the empty check at the end counts only these usage errors.
    sim().ClearRequests();
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        { { "competitor" }, "请填写宝贝id" },
        { { "competitor", "12", "../1" }, "宝贝id只能是数字" },
        { { "competitor-sample", "1 2" }, "宝贝id只能是数字" },
        { { "competitor-sample", "--watch", "--interval", "0", "1" }, "--interval" },
        { { "competitor-records", "--goods", "1;DROP" }, "宝贝id只能是数字" },
        { { "competitor-records", "--goods", "1", "--daily", "--chart" }, "one of" },
    };
    // Every case is a usage error with exit 2 and names its problem on standard error.
    for (const auto& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.front();
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // Bad input is refused before any request is sent or any file is made.
    EXPECT_TRUE(sim().Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "data.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "idjl"));
}

TEST_F(CompetitorCommandsTest, SkipsAndNamesTheGoodsItCannotSample)
{
    // Four ids are asked for. The one without sales is named as 880104 and skipped, and the others
    // are still sampled.
    CliRun run = Run({ "competitor-sample", "880102", "880103", sim_goods::kNoSalesId, "880001" });
    EXPECT_EQ(run.exitCode, 1);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "时间\t销量\t宝贝id\t价格");
    EXPECT_NE(lines[1].find("\t1000\t880102\t"), std::string::npos);
    // "4 asked, 3 succeeded" plus the skipped id and its reason.
    EXPECT_NE(run.err.find("，4个宝贝中3个成功，未采到：880104（无销量）\n"), std::string::npos) << run.err;
    // idjl records every id asked for, in order and between bars, including the one that was not
    // sampled.
    EXPECT_EQ(ReadFileBytes(dir / "idjl"), "|880102|880103|880104|880001|");
    EXPECT_EQ(Stored("880001").size(), 1u); // the goods below the one without sales are sampled too

    run = Run({ "competitor-sample", "880102" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A second pass adds a second sample for 880102 but no second entry in idjl.
    EXPECT_EQ(Stored("880102").size(), 2u);
    EXPECT_EQ(ReadFileBytes(dir / "idjl"), "|880102|880103|880104|880001|");

    // "监控历史": the monitored goods looked up, as the grid shows them
    run = Run({ "competitor", "--history" });
    // The header plus one row for each of the four ids in idjl.
    const auto history = Lines(run.out);
    ASSERT_EQ(history.size(), 5u) << run.out;
    EXPECT_EQ(history[0].rfind("序号\t主图\t宝贝id\t总销量", 0), 0u);
    EXPECT_EQ(history[1].rfind("1\t" + sim().BaseUrl() + "/img/goods/880102.jpg\t880102\t1000\t", 0), 0u);
    EXPECT_NE(history[4].find("\t880001\t1234\t"), std::string::npos);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // a refused pass is a failure with the platform's words; nothing is stored for it
    sim().SetFault("/v3/goods/", RefusalCases()[0].fault);
    // The refusal fault set above stays on for this run.
    run = Run({ "competitor-sample", "880102" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("未采到：880102（平台拒绝：请输入验证码）"), std::string::npos) << run.err;
    // Still the two samples from before, so the refused pass stored nothing.
    EXPECT_EQ(Stored("880102").size(), 2u);
}

TEST_F(CompetitorCommandsTest, ReadsAndDeletesRecords)
{
    // No database: the messages, and none is made.
    CliRun run = Run({ "competitor-records", "--goods", "22" });
    // No database: exit 1 with both lines, and the read does not create the file.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find("打开数据库失败，请关闭再开。\n无记录或请重试\n"), 0u) << run.err;
    run = Run({ "competitor-records", "--goods", "22", "--delete" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("打开数据库失败", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "data.db"));

    {
        // Three samples for goods 22 are stored directly, two on 03-05 and one on 03-06; the scope
        // closes the store before the CLI opens the file.
        SalesSampleStore store(dir / "data.db");
        ASSERT_TRUE(store.Ensure());
        ASSERT_TRUE(store.OpenExisting());
        ASSERT_TRUE(store.Insert({ "2026-03-05 22:00:00", "999", "22", "9.9" }));
        ASSERT_TRUE(store.Insert({ "2026-03-05 23:00:00", "1003", "22", "9.9" }));
        ASSERT_TRUE(store.Insert({ "2026-03-06 00:00:00", "1005", "22", "10" }));
    }
    // Written by hand so that --delete can be seen removing the id.
    WriteFileBytes(dir / "idjl", "|122|5|22|");
    run = Run({ "competitor-records", "--goods", "22" });
    // The added-sales column is the difference from the previous sample: 999 gives 0, 1003-999
    // gives 4, 1005-1003 gives 2.
    EXPECT_EQ(run.out,
        "序号\t时间\t宝贝id\t价格\t销量\t新增销量\n1\t2026-03-05 22:00:00\t22\t9.9\t999\t0\n"
        "2\t2026-03-05 23:00:00\t22\t9.9\t1003\t4\n3\t2026-03-06 00:00:00\t22\t10\t1005\t2\n");
    // Daily rows take the first and last sample of each date. The 03-05 day runs from 999 to 1003,
    // so 4 sold; 03-06 has only 1005, so 0 sold. The rise across midnight counts in neither day.
    run = Run({ "competitor-records", "--goods", "22", "--daily" });
    EXPECT_EQ(run.out,
        "序号\t日期\t宝贝id\t最低价格\t最高价格\t起始销量\t期末销量\t售出件数\n"
        "1\t2026-03-05\t22\t9.9\t9.9\t999\t1003\t4\n2\t2026-03-06\t22\t10\t10\t1005\t1005\t0\n");
    run = Run({ "competitor-records", "--goods", "22", "--chart" });
    EXPECT_EQ(Lines(run.out).size(), 1u);
    // The chart series is the running total of added sales: 0, 0+4, 4+2.
    EXPECT_NE(run.out.find(R"("data":[0,4,6])"), std::string::npos);
    // Id 5 is in idjl but has no samples, which is a failure.
    run = Run({ "competitor-records", "--goods", "5" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "无记录或请重试\n");

    run = Run({ "competitor-records", "--goods", "22", "--delete" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Stored("22").empty());
    // Only the whole entry "22" goes; "122", which contains it, stays.
    EXPECT_EQ(ReadFileBytes(dir / "idjl"), "|122|5|");
}

TEST_F(CompetitorCommandsTest, WatchSamplesUntilASignal)
{
    // Arguments are built by hand because CliChild does not go through Args(); only the public_api
    // host is given.
    CliChild child({ "--data-dir", dir.str(), "--host", "public_api=" + sim().BaseUrl(), "competitor-sample",
        "--watch", "--interval", "5", "880102" });
    ASSERT_TRUE(child.Started());
    // Polls for up to 200 × 50 ms, that is 10 s, until the header and one sample line appear.
    for (int i = 0; i < 200 && Lines(child.Out()).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const CliRun run = child.Stop(SIGTERM);
    EXPECT_EQ(run.exitCode, 0);
    // The interval is in minutes, as 0.01 giving 600 ms shows below. At 5 minutes no second pass
    // can come before SIGTERM, which the program answers with exit 0.
    EXPECT_EQ(Lines(run.out).size(), 2u); // one sample, then the signal
    EXPECT_EQ(Stored("880102").size(), 1u);
}

TEST_F(CompetitorCommandsTest, WatchSaysWhenThePlatformMakesItWait)
{
    sim().SetFault("/v3/goods/", RefusalCases()[0].fault);
    CliChild child({ "--data-dir", dir.str(), "--host", "public_api=" + sim().BaseUrl(), "competitor-sample",
        "--watch", "--interval", "0.01", "880102" }); // 600 ms, accepted as a decimal
    ASSERT_TRUE(child.Started());
    // The "next check" notice is printed only after the refused pass, so its presence means a pass
    // has run.
    for (int i = 0; i < 200 && child.Err().find("下次检查") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const CliRun run = child.Stop(SIGTERM);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("未采到：880102（平台拒绝：请输入验证码）\n平台要求验证，下次检查 "), std::string::npos)
        << run.err;
    // The refused pass stored nothing, even while watching.
    EXPECT_TRUE(Stored("880102").empty());
}

} // namespace
} // namespace shangque::test

namespace shangque::test {
namespace {

using ShopGoodsCommandTest = RankCliTest;

TEST_F(ShopGoodsCommandTest, ListsAShopsGoodsIds)
{
    // Ids are printed under a header, one per line.
    CliRun run = Run({ "shop-goods", "--shop", sim_shop::kSmallShopId });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "宝贝id\n300701\n300702\n300703\n");
    run = Run({ "shop-goods", "--shop", sim_shop::kRepeatShopId });
    // Unlike competitor, a repeated id is kept as the platform listed it.
    EXPECT_EQ(run.out, "宝贝id\n300101\n300401\n300101\n");
    run = Run({ "shop-goods", "--shop", sim_shop::kBigShopId });
    // 501 lines: the header and 500 of the shop's 650 ids, with the cut reported on standard
    // error.
    EXPECT_EQ(Lines(run.out).size(), 501u); // 500 ids under the header
    EXPECT_EQ(run.err, "只显示前500个宝贝（店铺共650个）\n");

    for (const RefusalCase& refusal : RefusalCases()) {
        // Each refusal is served on the shop listing path; stdout stays empty and the message
        // follows the failure line.
        sim().SetFault("/v2/mall", refusal.fault);
        run = Run({ "shop-goods", "--shop", sim_shop::kSmallShopId });
        EXPECT_EQ(run.exitCode, 1) << refusal.name;
        EXPECT_EQ(run.err, "查询失败\n" + refusal.message + "\n") << refusal.name;
        EXPECT_EQ(run.out, "") << refusal.name; // not even the header of an empty list
    }
    sim().ClearFaults();

    // Cleared so the count at the end covers only the three refusals below.
    sim().ClearRequests();
    const struct {
        std::vector<std::string> args;
        int code;
        const char* err;
    } refusals[] = {
        { { "shop-goods", "--shop", "" }, 2, "请先填店铺id\n" },
        { { "shop-goods", "--shop", "12/../3" }, 2, "店铺ID填写错误\n" },
        { { "shop-goods", "--shop", sim_shop::kRejectedShopId }, 1, "店铺ID填写错误\n" },
    };
    for (const auto& refusal : refusals) {
        run = Run(refusal.args);
        // An empty or malformed id is a usage error (2). An id the platform rejects is a failure
        // (1) with the same message.
        EXPECT_EQ(run.exitCode, refusal.code) << refusal.args.back();
        EXPECT_EQ(run.err, refusal.err);
        EXPECT_EQ(run.out, "");
    }
    // The two ids refused locally sent no request.
    EXPECT_EQ(sim().Requests().size(), 1u); // only the shop the platform rejects was asked about
}

} // namespace
} // namespace shangque::test

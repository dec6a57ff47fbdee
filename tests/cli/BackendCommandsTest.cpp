// shangque-cli pending-orders, parcel-track and shop-data as child processes against the simulator.
#include "CliSimTest.h"
#include "SimMerchant.h"
#include "SimOrders.h"
#include "SimParcel.h"
#include "SimFaults.h"
#include "SimShopData.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace shangque::test {
namespace {

class BackendCommandsTest : public CliSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override
    {
        return { "merchant", "order_list", "parcel_query", "parcel_secure", "parcel_captcha" };
    }
    void SetUp() override
    {
        CliSimTest::SetUp();
        SimOrders::Of(sim()).Reset();
        SimParcel::Of(sim()).Reset();
        SimShopData::Of(sim()).Reset();
    }

    CliRun Run(std::vector<std::string> args, const std::string& input = {}, bool withCookies = true)
    {
        if (withCookies) {
            if (!std::filesystem::exists(Cookies()))
                WriteFileBytes(Cookies(), "PASS_ID=" + SimMerchant::Of(sim()).IssueSession() + "\n");
            args.insert(args.begin(), { "--cookies-file", Cookies() });
        }
        return CliSimTest::Run(args, input);
    }
    std::string Cookies() const { return (dir / "cookies").string(); }
    static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
};

TEST_F(BackendCommandsTest, PendingOrdersPrintsARowPerOrder)
{
    SimOrders::Of(sim()).SetOrderCount(3);
    const CliRun run = Run({ "pending-orders" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "序号\t付款时间\t宝贝id\t件数\t订单号\t金额\tSKU\t收货信息\t成团时间\t优惠券");
    EXPECT_EQ(Lines(run.out), 4);
    EXPECT_NE(run.out.find("张三,13800000001,北京市 北京市 朝阳区 1号2楼,261213-100000000000001"), std::string::npos);
    EXPECT_EQ(run.err, "完成，共 3 单\n");
}

TEST_F(BackendCommandsTest, PendingOrdersFailuresExitOne)
{
    SimOrders::Of(sim()).SetFailingOrder(3);
    CliRun run = Run({ "pending-orders" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "获取失败。订单 " + SimOrders::OrderSn(3) + "：平台拒绝：订单不存在\n");
    EXPECT_EQ(Lines(run.out), 3); // header and the two rows that arrived

    // an order whose detail cannot be read: its cells say so, and the run is not a clean one
    SimOrders::Of(sim()).Reset();
    SimOrders::Of(sim()).SetOrderCount(4);
    run = Run({ "pending-orders" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "完成，共 4 单（1 单详情查询失败）\n");
    EXPECT_NE(run.out.find("4\t查询失败\t查询失败\t查询失败\t" + SimOrders::OrderSn(4) + "\t查询失败"), std::string::npos)
        << run.out;

    // the cookies file: not given, missing, empty; each says why on a second line
    sim().ClearRequests();
    std::filesystem::remove(Cookies());
    run = Run({ "pending-orders" }, {}, false);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "请先登录\n没有指定cookies文件（--cookies-file FILE）\n");
    run = Run({ "--cookies-file", Cookies(), "pending-orders" }, {}, false);
    EXPECT_EQ(run.err, "请先登录\ncookies文件不存在：" + Cookies() + "\n");
    WriteFileBytes(Cookies(), "\n");
    run = Run({ "--cookies-file", Cookies(), "pending-orders" }, {}, false);
    EXPECT_EQ(run.err, "请先登录\ncookies文件是空的（没有cookie）：" + Cookies() + "\n");
    EXPECT_TRUE(sim().Requests().empty());

    WriteFileBytes(Cookies(), "PASS_ID=expired\n");
    run = Run({ "pending-orders" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "获取失败。平台拒绝：会话已过期\n");
    EXPECT_EQ(run.out, ""); // a refused list prints no empty table

    // a shop without pending orders: the header alone, a clean run
    std::filesystem::remove(Cookies()); // Run() logs in again
    SimOrders::Of(sim()).Reset();
    SimOrders::Of(sim()).SetOrderCount(0);
    run = Run({ "pending-orders" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), 1);
}

TEST_F(BackendCommandsTest, ShopDataListsTheTopGoodsOrSaysWhyNot)
{
    CliRun run = Run({ "shop-data" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "序号\t宝贝id\t宝贝标题\t同行平均支付转化率(%)\t支付转化率(%)\t访客\t浏览次数\t支付订单量\t日期");
    EXPECT_EQ(Lines(run.out), 101);
    EXPECT_EQ(run.err, "完成\n");

    WriteFileBytes(Cookies(), "PASS_ID=expired\n");
    run = Run({ "shop-data" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "获取失败。平台拒绝：会话已过期，请重新登录\n");
    EXPECT_TRUE(run.out.empty());

    std::filesystem::remove(Cookies());
    run = Run({ "shop-data" }, {}, false);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "请先登录拼多多\n没有指定cookies文件（--cookies-file FILE）\n");
}

TEST_F(BackendCommandsTest, ShopDataKeepsEachDayAndPrintsAndExportsTheHistory)
{
    ASSERT_EQ(Run({ "shop-data" }).exitCode, 0);
    ASSERT_EQ(Run({ "shop-data" }).exitCode, 0); // the same date twice: kept once
    SimShopData::Of(sim()).SetStatDate("2026-12-13");
    ASSERT_EQ(Run({ "shop-data" }).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "shopdata.db"));

    CliRun run = Run({ "shop-data", "--history", "990001" }, {}, false);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "日期\t访客数\t浏览量\t支付订单数\t转化率");
    EXPECT_EQ(Lines(run.out), 3);
    EXPECT_NE(run.out.find("\n2026-12-12\t1654\t4963\t1\t7%\n2026-12-13\t"), std::string::npos) << run.out;

    const std::string csv = (dir / "990001.csv").string();
    run = Run({ "shop-data", "--history", "990001", "--export", csv }, {}, false);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ReadFileBytes(csv);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF日期,访客数,浏览量,支付订单数,转化率\r\n2026-12-12,1654,4963,1,7%\r\n2026-12-13,", 0), 0u)
        << text;

    run = Run({ "shop-data", "--history", "123" }, {}, false);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Run({ "shop-data", "--history", "1;2" }, {}, false).exitCode, 2);
}

TEST_F(BackendCommandsTest, ParcelTrackAnswersTheCaptchaOnStandardInput)
{
    const std::string picture = (dir / "captcha.bmp").string();
    const CliRun run = Run({ "parcel-track", "--courier", "百世", "--captcha-file", picture, "SF12345672",
                               "99991234563" },
                           "0000\n7429\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "本次共查2个单号\ncaptcha picture: " + picture
                  + "\ncaptcha text:\n校验失败，请重新输入\ncaptcha text:\n完成\n");
    EXPECT_EQ(Lines(run.out), 3);
    EXPECT_NE(run.out.find("1\t签\t12345672\t百世快递\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2\t\t99991234563\t百世快递\t"), std::string::npos) << run.out;
    struct stat info {};
    ASSERT_EQ(::stat(picture.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(SimParcel::Of(sim()).AcceptedChecks(), 1);
}

TEST_F(BackendCommandsTest, ParcelTrackStopsOnCtrlCAndKeepsWhatItRead)
{
    SimFault slow = Fault(SimFaultKind::Slow);
    slow.delay_ms = 20000;
    slow.query = "nu=7700112234";
    sim().SetFault("/pae/channel/data/asyncqury", slow);
    CliChild child(Args({ "parcel-track", "7700112232", "7700112234", "7700112236" }));
    ASSERT_TRUE(child.Started());
    const auto asked = [&] {
        for (const SimRequestRecord& request : sim().Requests())
            if (request.target.find("nu=7700112234") != std::string::npos)
                return true;
        return false;
    };
    for (int i = 0; i < 400 && !asked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(asked());
    const CliRun run = child.Stop(SIGINT); // the slow answer is not waited for
    sim().ClearFaults();
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(Lines(run.out), 2) << run.out; // the captions and the one number read
    EXPECT_NE(run.out.find("1\t签\t7700112232"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("已停止：3个单号中查了1个"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("完成"), std::string::npos) << run.err;
}

TEST_F(BackendCommandsTest, ParcelTrackEndOfInputFailsTheNumberAndTooManyNumbersAreRefused)
{
    // end of input leaves the captcha unanswered: that number failed, named, exit 1
    CliRun run = Run({ "parcel-track", "--captcha-file", (dir / "c.bmp").string(), "99990000001", "7700112232" });
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.out.find("1\t\t99990000001\t\t查询失败（验证码未通过）"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2\t签\t7700112232"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("captcha picture: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("完成，1个单号查询失败\n99990000001 查询失败（验证码未通过）\n"), std::string::npos) << run.err;

    std::string numbers;
    for (int i = 0; i < 1001; ++i)
        numbers += std::to_string(5500000000LL + i) + "\n";
    WriteFileBytes(dir / "numbers.txt", numbers);
    sim().ClearRequests();
    run = Run({ "parcel-track", "--numbers-file", (dir / "numbers.txt").string() });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "本次查询超过1000个，为避免封ip出错，请单次不要超过1000个并间隔时间\n");
    EXPECT_TRUE(sim().Requests().empty());

    run = Run({ "parcel-track", "--courier", "顺风", "1" });
    EXPECT_EQ(run.exitCode, 2);
}

} // namespace
} // namespace shangque::test

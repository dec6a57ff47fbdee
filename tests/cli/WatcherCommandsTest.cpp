// shangque-cli group-orders and refunds as child processes against the simulator: tables, exit codes,
// refusals that send nothing, cookies written back, and --watch ended by a signal.
#include "CliSimTest.h"
#include "RefusalAnswers.h"
#include "SimFaults.h"
#include "SimAfterSales.h"
#include "SimMerchant.h"
#include "SimShop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace shangque::test {
namespace {

// Counts '\n' characters, so a table whose rows each end in a newline counts as header plus data
// rows. For example, a header and four rows give 5. A last line without a newline would not be
// counted.
int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Every test here goes through Run or RunUntilLines. Both build their argument list with
// WatcherArgs, so the cookies option is added in one place.
class WatcherCommandsTest : public CliSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override
    {
        return { "public_api", "old_public_api", "merchant", "mobile_web" };
    }
    // With cookies set, "--cookies-file <dir>/cookies" is put in front of the command name. With
    // cookies false it is left out, so the program runs with no cookies file, as the anonymous and
    // refusal cases need.
    std::vector<std::string> WatcherArgs(std::vector<std::string> args, bool cookies = true)
    {
        if (cookies)
            args.insert(args.begin(), { "--cookies-file", CookiesFile() });
        return Args(args);
    }
    CliRun Run(std::vector<std::string> args, bool cookies = true)
    {
        return RunCliProcess(WatcherArgs(std::move(args), cookies));
    }
    // The one path shared by LogIn, WatcherArgs and the permission check in the refunds test.
    std::string CookiesFile() const { return (dir / "cookies").string(); }
    // Overwrites any earlier cookies file with a single name=value line holding a session the
    // simulated merchant issued. It then sets the mode to 0600, which the refunds test expects to
    // still hold after the program writes the file back.
    void LogIn()
    {
        WriteFileBytes(dir / "cookies",
            std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession() + "\n");
        ::chmod(CookiesFile().c_str(), 0600);
    }

    // Starts the program, waits until its output has `lines` lines, sends SIGINT and collects the rest.
    CliRun RunUntilLines(std::vector<std::string> args, int lines)
    {
        CliChild child(WatcherArgs(std::move(args)));
        // A child that never started yields a default CliRun, so the caller's exit-code and
        // line-count checks fail instead of waiting.
        if (!child.Started())
            return {};
        // The deadline bounds the polling. If the expected lines never come, the child is still
        // stopped and the line-count check reports the shortfall.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Lines(child.Out()) < lines && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The pause lets any output beyond `lines` arrive before the signal, so an extra cycle
        // would show up in the exact line-count checks.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The tests expect exit code 0 after this SIGINT, so the interrupt must end --watch
        // normally.
        return child.Stop(SIGINT);
    }
};

TEST_F(WatcherCommandsTest, GroupOrdersPrintsOneCycle)
{
    LogIn();
    const CliRun run = Run({ "group-orders", "--shop", sim_shop::kGroupShopId });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "人数\t宝贝id\t用户昵称\tsku\t订单号\t剩余时间(小时)\t开团单号");
    // Five lines are the header plus four order rows.
    EXPECT_EQ(Lines(run.out), 5);
    EXPECT_NE(run.out.find("1\t300101\t小明\t红色 XL\t201213-0000000501\t1.5\t11\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\t套餐|加绒 L\t"), std::string::npos);
    // The shop name goes to standard error, so standard output holds nothing but the table.
    EXPECT_NE(run.err.find("当前店铺：开团演示店"), std::string::npos) << run.err;

    // without a cookies file the buyers' orders read "请登录拼多多"
    const CliRun anonymous = Run({ "group-orders", "--shop", sim_shop::kGroupShopId }, false);
    ASSERT_EQ(anonymous.exitCode, 0) << anonymous.err;
    EXPECT_NE(anonymous.out.find("\t请登录拼多多\t请登录拼多多\t"), std::string::npos);
}

TEST_F(WatcherCommandsTest, GroupOrdersRefusalsAndFailures)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err;
        // Whether the simulator should have recorded any request for this case.
        bool sends;
    };
    const Case cases[] = {
        { { "group-orders" }, 2, "店铺id未填写", false },
        { { "group-orders", "--shop", "12a/3" }, 2, "店铺ID填写错误", false },
        { { "group-orders", "--shop", "200100", "--watch", "--interval", "2" }, 2, "提醒间隔不要小于3分钟", false },
        { { "group-orders", "--shop", sim_shop::kRejectedShopId }, 1, "店铺ID填写错误", true },
    };
    for (const Case& c : cases) {
        // Requests are cleared per case so the `sends` check sees only this run.
        sim().ClearRequests();
        const CliRun run = Run(c.args, false);
        // The first three cases are refused with exit 2 before anything is sent. The rejected shop
        // id is sent and fails with exit 1.
        EXPECT_EQ(run.exitCode, c.code) << c.args.back();
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.args.back();
        EXPECT_EQ(!sim().Requests().empty(), c.sends) << c.args.back();
    }
    // A 500 from the shop path makes the whole command fail with exit 1 and print no table.
    sim().SetFault("/v2/mall", Fault(SimFaultKind::Http500));
    const CliRun failed = Run({ "group-orders", "--shop", sim_shop::kGroupShopId }, false);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
}

TEST_F(WatcherCommandsTest, RefundsListsEveryPageAndKeepsRenewedCookies)
{
    LogIn();
    const CliRun run = Run({ "refunds" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "序号\t申请时间\t收件人\t收件人电话\t宝贝id\t订单号\t退款金额");
    // The header plus 120 refund rows, gathered over three list requests.
    EXPECT_EQ(Lines(run.out), 121);
    EXPECT_EQ(sim().RequestsTo("/mercury/afterSales/list").size(), 3u);
    // buyers' data only on standard output
    EXPECT_EQ(run.err.find("张三"), std::string::npos);
    // The cookie the simulator renewed is written back into the file without widening its 0600
    // mode.
    EXPECT_NE(ReadFileBytes(dir / "cookies").find("sim-renewed"), std::string::npos);
    struct stat info { };
    ASSERT_EQ(::stat(CookiesFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(WatcherCommandsTest, RefundsRefusalsAndErrorAnswers)
{
    // Without a cookies file, refunds is refused with exit 2.
    EXPECT_EQ(Run({ "refunds" }, false).exitCode, 2);

    // A cookie the simulator does not know: the program stops with exit 1 before the list is ever
    // requested.
    WriteFileBytes(dir / "cookies", "PASS_ID=unknown\n");
    const CliRun notLoggedIn = Run({ "refunds" });
    EXPECT_EQ(notLoggedIn.exitCode, 1);
    EXPECT_NE(notLoggedIn.err.find("请先登录拼多多"), std::string::npos) << notLoggedIn.err;
    EXPECT_TRUE(sim().RequestsTo("/mercury/afterSales/list").empty());

    LogIn();
    sim().SetFault("/mercury", Fault(SimFaultKind::LoginExpired));
    const CliRun expired = Run({ "refunds" });
    EXPECT_EQ(expired.exitCode, 1);
    EXPECT_NE(expired.err.find("退款监控错误：会话已过期"), std::string::npos) << expired.err;
    EXPECT_EQ(expired.out, "");

    sim().SetFault("/mercury", Fault(SimFaultKind::Reset));
    const CliRun failed = Run({ "refunds" });
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
}

TEST_F(WatcherCommandsTest, EveryRefusalFailsBothCommandsAndPrintsNoTable)
{
    LogIn();
    for (const RefusalCase& refusal : RefusalCases()) {
        // an expired login ends the refund watch with the backend's own words, as ever
        const std::string said = refusal.fault.kind == SimFaultKind::LoginExpired ? "会话已过期" : refusal.message;
        sim().SetFault("/v2/goods/", refusal.fault);
        const CliRun groups = Run({ "group-orders", "--shop", sim_shop::kGroupShopId });
        EXPECT_EQ(groups.exitCode, 1) << refusal.name;
        EXPECT_EQ(groups.out, "") << refusal.name;
        EXPECT_NE(groups.err.find(refusal.message), std::string::npos) << refusal.name << ": " << groups.err;
        // Faults are cleared between the two commands so one command's fault never reaches the
        // other's run.
        sim().ClearFaults();

        sim().SetFault("/mercury", refusal.fault);
        const CliRun refunds = Run({ "refunds" });
        EXPECT_EQ(refunds.exitCode, 1) << refusal.name;
        EXPECT_EQ(refunds.out, "") << refusal.name;
        EXPECT_NE(refunds.err.find(said), std::string::npos) << refusal.name << ": " << refunds.err;
        sim().ClearFaults();
    }
}

TEST_F(WatcherCommandsTest, WatchEndsOnASignal)
{
    LogIn();
    // An interval of 3 is accepted, while 2 is refused in the refusal test. One cycle of five
    // lines is expected before the signal.
    const CliRun groups
        = RunUntilLines({ "group-orders", "--shop", sim_shop::kGroupShopId, "--watch", "--interval", "3" }, 5);
    EXPECT_EQ(groups.exitCode, 0) << groups.err;
    EXPECT_EQ(Lines(groups.out), 5);

    // Refunds in --watch mode with no interval given must also print one full 121-line cycle and
    // end with 0 on SIGINT.
    const CliRun refunds = RunUntilLines({ "refunds", "--watch" }, 121);
    EXPECT_EQ(refunds.exitCode, 0) << refunds.err;
    EXPECT_EQ(Lines(refunds.out), 121);
}

} // namespace
} // namespace shangque::test

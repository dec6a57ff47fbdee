// shangque-cli categories and category-rank as a child process against the simulator.
#include "CategoryCliFixture.h"
#include "SimCategory.h"
#include "ranking/CategoryRankFinder.h"
#include "store/CategoryHistory.h"

namespace shangque::test {
namespace {

using CategoryCommandsTest = RankCliTest;

TEST_F(CategoryCommandsTest, ListsTheCategoriesOfEachLevel)
{
    struct Case {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        { { "categories" }, "名称\tid\n女装\t1\n男装\t2\n鞋包\t3\n" },
        { { "categories", "--level", "2", "--parent", "1" }, "名称\tid\n连衣裙\t101\nT恤\t102\n" },
        { { "categories", "--level", "3", "--parent", "101" }, "名称\tid\n长裙\t10101\n短裙\t10102\n" },
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(CategoryCommandsTest, WritesTheRowsAndStoresTheHistory)
{
    const CliRun run
        = Run({ "category-rank", "--cat1", "1", "--cat2", "101", sim_category::kTargetId, sim_category::kSecondId });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string picture = sim().BaseUrl() + "/img/pic/";
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "序号\t主图\t宝贝id\t标题\t团购价\t销量\t推广位\t一级排名\t二级排名\t三级排名\t变化");
    EXPECT_EQ(lines[1].rfind("1\t" + picture + "770001.png\t770001\t类目目标 770001 夏季/新款\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 30), "\t3\t150\t43\t\t一级新 二级新");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 25), "\t\t7\t\t\t一级新 二级新"); // no paid slot, level 1 only
    EXPECT_EQ(run.err, "完成！如空白说明无排名！\n");

    CategoryHistory history(dir / "ListRanking.mdb");
    ASSERT_TRUE(history.OpenCategoryHistory().ok);
    EXPECT_EQ(history.Records(sim_category::kTargetId).at(0).rank2, "43");
    EXPECT_EQ(history.Records(sim_category::kSecondId).at(0).rank1, "7");
}

TEST_F(CategoryCommandsTest, ListsPaidItemsAsJson)
{
    const CliRun run = Run({ "--format", "json", "category-rank", "--cat1", "2", "--paid-only" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_NE(lines[2].find(R"("推广位":"3","一级排名":"43")"), std::string::npos) << lines[2];
}

TEST_F(CategoryCommandsTest, UsageErrorsAndFailures)
{
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        { { "categories", "--level", "4" }, 2 }, { { "categories", "--level", "2" }, 2 },
        { { "categories", "--level", "2", "--parent", "1;rm" }, 2 }, { { "category-rank", "770001" }, 2 },
        { { "category-rank", "--cat1", "x", "770001" }, 2 },
        { { "category-rank", "--cat1", "1" }, 2 }, // no goods ids, none on standard input
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    sim().SetFault("/operations", Fault(SimFaultKind::Http500));
    EXPECT_EQ(Run({ "categories" }).exitCode, 1);
    sim().ClearFaults();
    // a goods id that is not digits is refused before any request
    const CliRun bad = Run({ "category-rank", "--cat1", "3" }, "abc\r\n");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find(CategoryRankFinder::kBadGoodsIdMessage), std::string::npos);
}

// The exit code tells a check that could not be made from a real "no rank".
TEST_F(CategoryCommandsTest, AFailedCheckExitsOneAndARealNoRankExitsZero)
{
    sim().SetFault("/operation/3/groups", Fault(SimFaultKind::Http500));
    const CliRun failed = Run({ "category-rank", "--cat1", "3", sim_category::kAbsentId });
    sim().ClearFaults();
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("could not be checked"), std::string::npos);
    EXPECT_NE(failed.err.find(sim_category::kAbsentId), std::string::npos);
    EXPECT_EQ(failed.err.find(CategoryRankFinder::kDoneMessage), std::string::npos);
    EXPECT_NE(failed.out.find(CategoryRankFinder::kFailedText), std::string::npos);
    EXPECT_EQ(Run({ "category-history" }).out.find(sim_category::kAbsentId), std::string::npos); // nothing stored

    const CliRun absent = Run({ "category-rank", "--cat1", "3" }, std::string(" ") + sim_category::kAbsentId + "\t\n");
    EXPECT_EQ(absent.exitCode, 0) << absent.err;
    ASSERT_EQ(Lines(absent.out).size(), 2u); // the header and its row: "未找到排名"
    EXPECT_NE(Lines(absent.out)[1].find(CategoryRankFinder::kNotFoundText), std::string::npos);
    EXPECT_NE(Run({ "category-history" }).out.find(sim_category::kAbsentId), std::string::npos); // a real "no rank"
}

// --proxy sends every request of the run through the proxy, its credentials to the proxy only; the
// settings file's section "proxy" does the same when no --proxy is given.
TEST_F(CategoryCommandsTest, ProxyOptionCarriesEveryRequest)
{
    // a simulator that only plays the proxy: requests for the made-up shop host arrive as absolute URIs
    PlatformSim proxySim(false);
    proxySim.Any("http://shop\\.invalid/.*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("via proxy", "text/plain");
    });
    ASSERT_TRUE(proxySim.Start());
    const std::string proxy = proxySim.BaseUrl().substr(std::string("http://").size());
    const CliRun run = Run({ "--proxy", "http://bob:hunter2@" + proxy, "--host", "public_api=http://shop.invalid",
        "categories" });
    EXPECT_EQ(run.exitCode, 1); // the proxy's own answer is no category list
    EXPECT_EQ(run.err.find("hunter2"), std::string::npos);
    auto requests = proxySim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "http://shop.invalid/operations");
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic Ym9iOmh1bnRlcjI="); // bob:hunter2

    WriteFileBytes(dir / "setsoft.ini", "[proxy]\r\naddress=" + proxy + "\r\nuser=\r\n");
    proxySim.ClearRequests();
    EXPECT_EQ(Run({ "--host", "public_api=http://shop.invalid", "categories" }).exitCode, 1);
    requests = proxySim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "http://shop.invalid/operations");
    EXPECT_EQ(requests[0].HeaderCount("Proxy-Authorization"), 0);
}

} // namespace
} // namespace shangque::test

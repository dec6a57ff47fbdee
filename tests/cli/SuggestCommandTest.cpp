// shangque-cli suggest as a child process against the simulator.
#include "CliSimTest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace shangque::test {
namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class SuggestCommandTest : public CliSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return { "search_api" }; }

    // Runs with the search host on the simulator, or on `host` when one is given.
    CliRun Suggest(std::vector<std::string> args, const std::string& input = {}, const std::string& host = {})
    {
        if (!host.empty())
            args.insert(args.begin(), { "--host", "search_api=" + host });
        return Run(args, input);
    }
};

TEST_F(SuggestCommandTest, WritesTheTableRowsAndTheCompletionMessage)
{
    const CliRun run = Suggest({ "suggest", "女鞋" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 821u); // the header and 820 words, none listed twice
    EXPECT_EQ(lines[0], "序号\t关键词\t在售宝贝数\t一级联想词\t二级联想词\t三级联想词");
    EXPECT_EQ(lines[1], "1\t女鞋\t\t√\t\t");
    EXPECT_EQ(lines[5], "5\t女鞋 加绒\t\t√\t\t");
    EXPECT_EQ(lines[11], "11\t女鞋新款新款\t\t\t√\t");
    EXPECT_EQ(lines[820], "820\t女鞋真皮真皮真皮\t\t\t\t√");
    EXPECT_EQ(run.err, "挖词完成\n");
}

TEST_F(SuggestCommandTest, ReadsRootWordsFromStandardInputWhenNoneAreGiven)
{
    const CliRun run = Suggest({ "--format", "json", "suggest", "--counts" }, "无货\r\n\r\n坏了\n无鞋\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u); // "无…" answers hold only their query; "坏了" gets an error page
    EXPECT_NE(lines[0].find(R"("序号":"1","关键词":"无货","在售宝贝数":")"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(R"("在售宝贝数":"")"), std::string::npos) << lines[0]; // a total was filled in
    EXPECT_NE(lines[1].find(R"("序号":"2","关键词":"无鞋")"), std::string::npos) << lines[1];
}

TEST_F(SuggestCommandTest, UsageErrorsAndAHostThatNeverAnswers)
{
    EXPECT_EQ(Suggest({ "suggest" }, "\n\n").exitCode, 2);
    EXPECT_EQ(Suggest({ "suggest", "--depth", "2", "女鞋" }).exitCode, 2);

    const CliRun down = Suggest({ "suggest", "女鞋", "男鞋" }, {}, "http://127.0.0.1:1");
    EXPECT_EQ(down.exitCode, 1);
    EXPECT_EQ(down.out, "序号\t关键词\t在售宝贝数\t一级联想词\t二级联想词\t三级联想词\n");
    EXPECT_NE(down.err.find("the search API host did not answer"), std::string::npos) << down.err;
}

} // namespace
} // namespace shangque::test

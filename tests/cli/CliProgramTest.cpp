#include "CliMain.h"
#include "CliOptions.h"
#include "CliRun.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "TempDir.h"
#include "store/DataFolder.h"
#include "web/Hosts.h"

#include <gtest/gtest.h>
#include <sstream>

namespace shangque::test {

namespace {

size_t Lines(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// Runs the tool in-process and puts the globals back afterwards.
CliRun RunInProcess(const std::vector<std::string>& args)
{
    std::istringstream in;
    std::ostringstream out, err;
    CliRun run;
    run.exitCode = RunCli(args, in, out, err);
    run.out = out.str();
    run.err = err.str();
    Hosts::Reset();
    DataFolder::Set({});
    return run;
}

} // namespace

TEST(CliProgram, VersionHelpAndUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string inOut; // expected piece of standard output
        std::string inErr; // expected piece of standard error
    };
    const Case cases[] = {
        {{"--version"}, 0, "shangque-cli 5.0\n", ""},
        {{"--help"}, 0, "usage: shangque-cli [--data-dir DIR]", ""},
        {{"--help"}, 0, "  hosts ", ""},
        {{"hosts", "--help"}, 0, "usage: shangque-cli [global options] hosts", ""},
        {{}, 2, "", "no command given"},
        {{"--bogus", "hosts"}, 2, "", "unknown option '--bogus'"},
        {{"--format", "xml", "hosts"}, 2, "", "unknown output format 'xml'"},
        {{"--data-dir"}, 2, "", "option --data-dir needs a folder"},
        {{"--host", "nokey", "hosts"}, 2, "", "option --host needs KEY=URL"},
        {{"--host", "no_such_host=http://127.0.0.1:1", "hosts"}, 2, "", "unknown host key 'no_such_host'"},
        {{"--host", "merchant=ftp://x", "hosts"}, 2, "", "is not an http or https URL"},
        {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
        {{"hosts", "extra"}, 2, "", "takes no arguments"},
        {{"--proxy", "proxy.example.com", "hosts"}, 2, "", "--proxy: the proxy must be given as"},
        {{"--proxy", "socks5://bob:hunter2@proxy.example.com", "hosts"}, 2, "", "host:port"},
        {{"--proxy"}, 2, "", "option --proxy needs"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const CliRun run = RunCliProcess(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.out.find(c.inOut), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
        if (c.exitCode == 2) {
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
    }
}

TEST(CliProgram, GlobalOptionsAreTakenAfterTheCommandTooUpToADoubleDash)
{
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseCliOptions({ "refunds", "--watch", "--notify", "--cookies-file", "c.txt", "--format=json",
                                    "--data-dir", "d", "--host", "merchant=http://127.0.0.1:9", "--proxy", "" },
        options, error))
        << error;
    EXPECT_EQ(options.command, "refunds");
    EXPECT_EQ(options.command_args, std::vector<std::string> { "--watch" });
    EXPECT_TRUE(options.notify);
    EXPECT_EQ(options.cookies_file, "c.txt");
    EXPECT_EQ(options.format, OutputFormat::Json);
    EXPECT_EQ(options.data_dir, "d");
    ASSERT_EQ(options.hosts.size(), 1u);
    EXPECT_EQ(options.hosts[0].first, "merchant");
    EXPECT_EQ(options.proxy, std::optional<std::string>(""));

    // after "--" everything is the command's own
    ASSERT_TRUE(ParseCliOptions({ "--notify", "suggest", "女鞋", "--", "--notify", "--format" }, options, error));
    EXPECT_EQ(options.command_args, (std::vector<std::string> { "女鞋", "--", "--notify", "--format" }));
    // a global option's missing value after the command is still an error
    EXPECT_FALSE(ParseCliOptions({ "hosts", "--format" }, options, error));
    EXPECT_EQ(error, "option --format needs tsv or json");

    const CliRun run = RunCliProcess({ "hosts", "--format", "json" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("{\"key\":", 0), 0u) << run.out;
}

TEST(CliProgram, HostOverridesApplyForOneRunInBothFormats)
{
    TempDir dir;
    const CliRun tsv = RunCliProcess({"--data-dir", dir.str(), "--host", "merchant=http://127.0.0.1:9/", "hosts"});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    EXPECT_EQ(tsv.out.rfind("key\turl\n", 0), 0u);
    EXPECT_NE(tsv.out.find("\nmerchant\thttp://127.0.0.1:9\n"), std::string::npos) << tsv.out;
    EXPECT_EQ(Lines(tsv.out), Hosts::Keys().size() + 1);

    WriteFileBytes(dir / "setsoft.ini", "[hosts]\r\nmerchant=http://127.0.0.1:7\r\nparcel_site=http://127.0.0.1:8\r\n");
    const CliRun configured =
        RunInProcess({"--data-dir", dir.str(), "--host", "parcel_site=http://127.0.0.1:9", "hosts"});
    ASSERT_EQ(configured.exitCode, 0) << configured.err;
    EXPECT_NE(configured.out.find("\nmerchant\thttp://127.0.0.1:7\n"), std::string::npos) << configured.out;
    EXPECT_NE(configured.out.find("\nparcel_site\thttp://127.0.0.1:9\n"), std::string::npos) << configured.out;

    const CliRun json = RunInProcess({"--format=json", "--host=statistics=https://127.0.0.1", "hosts"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("{\"key\":\"statistics\",\"url\":\"https://127.0.0.1\"}\n"), std::string::npos)
        << json.out;
    EXPECT_EQ(Lines(json.out), Hosts::Keys().size());
}

TEST(OutputTable, EscapesCellsInTsvAndWritesOneJsonObjectPerRow)
{
    struct Case {
        std::string cell;
        std::string tsv;
    };
    const Case cases[] = {
        {"plain 女鞋", "plain 女鞋"},
        {"a\tb", "a\\tb"},
        {"l1\r\nl2\nl3\rl4", "l1\\nl2\\nl3\\nl4"},
        {"C:\\dir\\t", "C:\\\\dir\\\\t"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputTable::EscapeTsvCell(c.cell), c.tsv) << c.cell;

    std::ostringstream tsv;
    OutputTable table(tsv, OutputFormat::Tsv, {"关键词", "排名"});
    table.AddRow({"女鞋", "3", "extra dropped"});
    table.AddRow({"only one"});
    EXPECT_EQ(tsv.str(), "关键词\t排名\n女鞋\t3\nonly one\t\n");

    std::ostringstream json;
    OutputTable rows(json, OutputFormat::Json, {"关键词", "备注"});
    rows.AddRow({"女鞋", "a\"b\nc"});
    rows.AddRow({std::string("bad \xff byte")});
    EXPECT_EQ(json.str(), "{\"关键词\":\"女鞋\",\"备注\":\"a\\\"b\\nc\"}\n"
                          "{\"关键词\":\"bad \xEF\xBF\xBD byte\",\"备注\":\"\"}\n");
    EXPECT_EQ(rows.rowCount(), 2u);
}

TEST(CommandRegistry, RefusesASecondCommandOfTheSameName)
{
    auto& registry = CommandRegistry::Instance();
    ASSERT_NE(registry.Find("hosts"), nullptr);
    EXPECT_FALSE(registry.Add(CliCommand{"hosts", "again", "hosts", [](CliContext&, const auto&) { return 0; }}));
    EXPECT_EQ(registry.Find("hosts")->summary, "list the base URL in force for every host key");
}

} // namespace shangque::test

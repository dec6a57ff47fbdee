#pragma once
// Fixture of the tests that run shangque-cli as a child process against the test program's shared
// simulator: a fresh data folder per test, and the fixture's host keys passed on as --host options.
//
//     class SuggestCommandTest : public CliSimTest {
//         std::vector<std::string> SimHostKeys() const override { return { "search_api" }; }
//     };
//     TEST_F(SuggestCommandTest, Runs) { const CliRun run = Run({ "suggest", "女鞋" }); ... }
#include "CliRun.h"
#include "SimHostsTest.h"
#include "TempDir.h"

#include <string>
#include <vector>

namespace shangque::test {

class CliSimTest : public SimHostsTest {
protected:
    // "--data-dir <the test's folder>", "--host KEY=<simulator>" for each of SimHostKeys(), then `args`.
    std::vector<std::string> Args(const std::vector<std::string>& args) const
    {
        std::vector<std::string> full { "--data-dir", dir.str() };
        for (const std::string& key : SimHostKeys())
            full.insert(full.end(), { "--host", key + "=" + sim().BaseUrl() });
        full.insert(full.end(), args.begin(), args.end());
        return full;
    }
    CliRun Run(const std::vector<std::string>& args, const std::string& input = {})
    {
        return RunCliProcess(Args(args), input);
    }

    TempDir dir;
};

} // namespace shangque::test

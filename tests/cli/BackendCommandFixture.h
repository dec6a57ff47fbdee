#pragma once
// Runs shangque-cli as a child process against the test program's shared simulator, logged in to its
// merchant backend through a cookies file in a fresh folder (the backend command tests).
#include "CliRun.h"
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"
#include "TempDir.h"

#include <string>
#include <vector>

namespace shangque::test {

class BackendCommandTest : public SimHostsTest {
protected:
    void SetUp() override
    {
        SimHostsTest::SetUp();
        SimPlanTables::Of(sim()).Reset();
        WriteFileBytes(dir / "cookies",
            std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession() + "\n");
    }

    CliRun Run(std::vector<std::string> args, const std::string& input = {})
    {
        std::vector<std::string> full { "--data-dir", dir.str(), "--host", "merchant=" + sim().BaseUrl(),
            "--cookies-file", (dir / "cookies").string() };
        full.insert(full.end(), args.begin(), args.end());
        return RunCliProcess(full, input);
    }

    TempDir dir;
};

} // namespace shangque::test

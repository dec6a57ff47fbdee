#pragma once
// Runs shangque-cli as a child process against the test program's shared simulator, logged in to its
// merchant backend through a cookies file in a fresh folder (the backend command tests).
#include "CliSimTest.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"

#include <string>
#include <vector>

namespace shangque::test {

class BackendCommandTest : public CliSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return { "merchant" }; }
    void SetUp() override
    {
        CliSimTest::SetUp();
        SimPlanTables::Of(sim()).Reset();
        WriteFileBytes(dir / "cookies",
            std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession() + "\n");
    }

    CliRun Run(std::vector<std::string> args, const std::string& input = {})
    {
        args.insert(args.begin(), { "--cookies-file", (dir / "cookies").string() });
        return CliSimTest::Run(args, input);
    }
};

} // namespace shangque::test

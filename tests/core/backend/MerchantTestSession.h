#pragma once
// A merchant session logged in to the shared simulator, for the backend engine tests.
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"
#include "TempDir.h"
#include "store/DataFolder.h"
#include "web/PlatformSession.h"

namespace shangque::test {

class MerchantSimTest : public SimHostsTest {
protected:
    void SetUp() override
    {
        SimHostsTest::SetUp();
        DataFolder::Set(dataDir.path()); // the write journal of each test is its own
        SimPlanTables::Of(sim()).Reset();
        session.StoreCookieText(std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession());
    }

    // The bodies the simulator received on a path, in order.
    static std::vector<std::string> BodiesTo(const std::string& path)
    {
        std::vector<std::string> bodies;
        for (const SimRequestRecord& record : sim().RequestsTo(path))
            bodies.push_back(record.body);
        return bodies;
    }

    void TearDown() override
    {
        DataFolder::Set({});
        SimHostsTest::TearDown();
    }

    TempDir dataDir;
    PlatformSession session;
};

} // namespace shangque::test

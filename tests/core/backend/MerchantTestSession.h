#pragma once
// A merchant session logged in to the shared simulator, for the backend engine tests.
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"
#include "web/PlatformSession.h"

namespace shangque::test {

class MerchantSimTest : public SimHostsTest {
protected:
    void SetUp() override
    {
        SimHostsTest::SetUp();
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

    PlatformSession session;
};

} // namespace shangque::test

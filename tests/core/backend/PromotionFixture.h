#pragma once
// The simulator with its promotion data fresh for each test and a merchant session logged in to it.
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"
#include "SimPromotion.h"
#include "TempDir.h"
#include "store/DataFolder.h"
#include "web/PlatformSession.h"

namespace shangque::test {

class PromotionTest : public SimHostsTest {
protected:
    void SetUp() override
    {
        SimHostsTest::SetUp();
        DataFolder::Set(dataDir.path()); // the write journal of each test is its own
        promotion().Reset();
        planTables().Reset();
        session.StoreCookieText(std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession());
    }

    static SimPromotion& promotion() { return SimPromotion::Of(sim()); }
    static SimPlanTables& planTables() { return SimPlanTables::Of(sim()); }
    // The limit of a plan as the simulator holds it; -1 when there is no such plan.
    static std::int64_t MaxCost(PlanKindSim kind, const std::string& id)
    {
        for (const SimPlan& plan : planTables().Plans(kind))
            if (plan.id == id)
                return plan.max_cost;
        return -1;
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

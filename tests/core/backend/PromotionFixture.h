#pragma once
// The simulator with its promotion data fresh for each test and a merchant session logged in to it.
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimPromotion.h"
#include "web/PlatformSession.h"

namespace shangque::test {

class PromotionTest : public SimHostsTest {
protected:
    void SetUp() override
    {
        SimHostsTest::SetUp();
        promotion().Reset();
        session.StoreCookieText(std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession());
    }

    static SimPromotion& promotion() { return SimPromotion::Of(sim()); }

    PlatformSession session;
};

} // namespace shangque::test

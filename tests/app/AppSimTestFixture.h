#pragma once
// Fixture of the widget tests that talk to the simulator: AppTest's fresh data folder, with the platform's
// hosts pointed at the test program's shared simulator for each test and put back afterwards.
//
//     class RefundPageTest : public AppSimTest {};   // every host on the simulator
//     std::vector<std::string> SimHostKeys() const override { return { "public_api" }; }   // or only these
#include "AppTestFixture.h"
#include "SimHostsTest.h"
#include "SimMerchant.h"

#include <string>
#include <vector>

namespace shangque::test {

class AppSimTest : public AppTest {
protected:
    // Every host key points at the simulator unless a fixture narrows the list.
    virtual std::vector<std::string> SimHostKeys() const { return Hosts::Keys(); }

    void SetUp() override
    {
        AppTest::SetUp();
        PointHostsAtSim(SimHostKeys());
    }
    void TearDown() override
    {
        ReleaseSimHosts();
        AppTest::TearDown();
    }

    // Gives the session the cookie of a merchant logged in to the simulator's backend.
    void StoreSimLogin()
    {
        m_context.session->StoreCookieText(
            std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(sim()).IssueSession());
    }

    static PlatformSim& sim() { return SharedSim(); }
};

} // namespace shangque::test

#pragma once
// Fixture of the widget tests that talk to the simulator: AppTest's fresh data folder, with the platform's
// hosts pointed at the test program's shared simulator for each test and put back afterwards; and the
// start of a simulator of a test's own for the web view tests.
//
//     class RefundPageTest : public AppSimTest {};   // every host on the simulator
//     std::vector<std::string> SimHostKeys() const override { return { "public_api" }; }   // or only these
#include "AppTestFixture.h"
#include "SimHostsTest.h"
#include "SimMerchant.h"

#include <string>
#include <vector>

namespace shangque::test {

// Starts a simulator of the test's own for pages that a web view loads. A stop waits for kept-alive
// connections and the web engine keeps its own open, so they end after a second here.
inline bool StartWebViewSim(PlatformSim& sim)
{
    sim.server().set_keep_alive_timeout(1);
    return sim.Start();
}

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

#pragma once
// Shared by the tests of the merchant-backend tabs and windows: the test program's simulator behind every
// host, a merchant session logged in to it, and the event-loop wait of the rank page tests.
#include "CategoryRankPageFixture.h"
#include "SimHostsTest.h"
#include "SimMerchant.h"
#include "SimPlanTables.h"

namespace shangque::test {

class BackendWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        for (const std::string& key : Hosts::Keys())
            Hosts::Override(key, SharedSim().BaseUrl());
        SharedSim().ClearFaults();
        SharedSim().ClearRequests();
        SimPlanTables::Of(SharedSim()).Reset();
        m_context.settingsPath = QString::fromStdString((m_dir / "setsoft.ini").string());
        m_context.session->StoreCookieText(
            std::string(SimMerchant::kSessionCookie) + "=" + SimMerchant::Of(SharedSim()).IssueSession());
        ASSERT_TRUE(m_context.session->ReadShop().ok);
    }
    void TearDown() override
    {
        SharedSim().ClearFaults();
        AppTest::TearDown();
    }

    static PlatformSim& sim() { return SharedSim(); }
    QStringList messages;
};

} // namespace shangque::test

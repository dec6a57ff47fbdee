#pragma once
// Shared by the tests of the merchant-backend tabs and windows: the test program's simulator behind every
// host, a merchant session logged in to it, and the screenshot and grid helpers of the rank page tests.
#include "CategoryRankPageFixture.h"
#include "SimPlanTables.h"

namespace shangque::test {

class BackendWindowTest : public AppSimTest {
protected:
    void SetUp() override
    {
        AppSimTest::SetUp();
        SimPlanTables::Of(sim()).Reset();
        m_context.settingsPath = QString::fromStdString((m_dir / "setsoft.ini").string());
        StoreSimLogin();
        ASSERT_TRUE(m_context.session->ReadShop().ok);
    }

    QStringList messages;
};

} // namespace shangque::test

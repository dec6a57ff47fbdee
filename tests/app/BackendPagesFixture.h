#pragma once
// Shared setup of the order, parcel and shop-data page tests: one simulator for the test program with the
// merchant and parcel hosts on it, and a logged-in session on demand.
#include "AppSimTestFixture.h"

#include <QApplication>
#include <QStringList>

namespace shangque::test {

class BackendPageTest : public AppSimTest {
protected:
    void LogIn()
    {
        StoreSimLogin();
        m_context.session->SetLabels("登录成功");
        QApplication::processEvents();
    }

    QStringList messages;
};

} // namespace shangque::test

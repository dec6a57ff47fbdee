#pragma once
// Shared setup of the order, parcel and shop-data page tests: one simulator for the test program with the
// merchant and parcel hosts on it, a logged-in session on demand, and an event-loop wait.
#include "AppTestFixture.h"
#include "SimHostsTest.h"
#include "SimMerchant.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <functional>

namespace shangque::test {

class BackendPageTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        for (const std::string& key : Hosts::Keys())
            Hosts::Override(key, SharedSim().BaseUrl());
        SharedSim().ClearFaults();
        SharedSim().ClearRequests();
    }
    void LogIn()
    {
        m_context.session->StoreCookieText(std::string(SimMerchant::kSessionCookie) + "="
                                           + SimMerchant::Of(SharedSim()).IssueSession());
        m_context.session->SetLabels("登录成功");
        QApplication::processEvents();
    }
    // Runs the event loop until the condition holds; false when it still does not after `limitMs`.
    static bool WaitFor(const std::function<bool()>& condition, int limitMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > limitMs)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }

    QStringList messages;
};

} // namespace shangque::test

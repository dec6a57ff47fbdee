#pragma once
// Shared by the tests of the tabs "类目排名" and "活动排名": a simulator for the test program with the public
// API and mobile web hosts on it, a wait that keeps the event loop running, and a screenshot helper.
#include "AppTestFixture.h"

#include "PlatformSim.h"
#include "widgets/ImageGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <functional>

namespace shangque::test {

// Runs the event loop until the condition holds; false when it still does not after `limitMs`.
inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = 20000)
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

// Saves a picture of the widget as NAME.png into $SHANGQUE_SCREENSHOT_DIR when that is set.
inline void SaveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("SHANGQUE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(folder + "/" + name + ".png");
}

inline bool HasPicture(ImageGrid* grid, int row, int column)
{
    const auto* cell = grid->gridModel()->CellAt(row, column);
    return cell && !cell->picture.isNull();
}

inline QColor TextColor(ImageGrid* grid, int row, int column)
{
    const auto* cell = grid->gridModel()->CellAt(row, column);
    return cell ? cell->color : QColor();
}

class RankPageTest : public AppTest {
protected:
    static void SetUpTestSuite()
    {
        s_sim = new PlatformSim();
        ASSERT_TRUE(s_sim->Start());
    }
    static void TearDownTestSuite()
    {
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override
    {
        AppTest::SetUp();
        m_context.settingsPath = QString::fromStdString((m_dir.path() / "setsoft.ini").string());
        for (const char* key : { "public_api", "mobile_web" })
            Hosts::Override(key, s_sim->BaseUrl());
        s_sim->ClearFaults();
        s_sim->ClearRequests();
    }
    void TearDown() override
    {
        s_sim->ClearFaults();
        AppTest::TearDown();
    }

    static inline PlatformSim* s_sim = nullptr;
};

} // namespace shangque::test

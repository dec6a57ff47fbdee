#pragma once
// Fixture of the widget tests: a fresh data folder for every test, hosts back to their defaults, and a
// helper that creates a MainWindow over that folder (no announcement fetch unless a test asks); and the
// wait that keeps the event loop running until a condition holds.
#include "TempDir.h"
#include "frame/AppContext.h"
#include "frame/MainWindow.h"
#include "store/DataFolder.h"
#include "web/Hosts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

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

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataFolder::Set(m_dir.path() / "data");
        Hosts::Reset();
    }
    void TearDown() override
    {
        Hosts::Reset();
        DataFolder::Set({});
    }

    std::unique_ptr<MainWindow> NewMainWindow()
    {
        m_context.loadAnnouncement = false;
        return std::make_unique<MainWindow>(m_context);
    }

    // Types `marker` into an edit box of the window that the settings keep (the first named, editable,
    // non-password line box of a tab page) and returns the box's name; empty when there is none.
    static QString TypeIntoAKeptBox(MainWindow& window, const QString& marker)
    {
        for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
            if (box->objectName().isEmpty() || box->isReadOnly() || box->echoMode() != QLineEdit::Normal
                || box->window() != &window)
                continue;
            box->clear();
            QTest::keyClicks(box, marker);
            return box->objectName();
        }
        return {};
    }

    // Whether the settings file holds the text (ASCII text reads the same in its GBK encoding).
    bool SettingsFileHolds(const std::string& text) const
    {
        return ReadFileBytes(m_dir.path() / "data" / "setsoft.ini").find(text) != std::string::npos;
    }

    TempDir m_dir;
    AppContext m_context;
};

} // namespace shangque::test

#pragma once
// Fixture of the widget tests: a fresh data folder for every test, hosts back to their defaults, and a
// helper that creates a MainWindow over that folder (no announcement fetch unless a test asks).
#include "TempDir.h"
#include "frame/AppContext.h"
#include "frame/MainWindow.h"
#include "store/DataFolder.h"
#include "web/Hosts.h"

#include <gtest/gtest.h>
#include <memory>

namespace shangque::test {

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

    TempDir m_dir;
    AppContext m_context;
};

} // namespace shangque::test

// The window's refund watch reaches the group robot within its first pass: one message, signed and
// masked; switching the event off in the settings keeps it at the desk.
#include "AppSimTestFixture.h"
#include "SimRobots.h"
#include "frame/LoginLabels.h"
#include "monitor/AfterSalesWatcher.h"
#include "monitor/RefundPage.h"
#include "notify/AppNotifier.h"
#include "web/LoginStrip.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>

#include <regex>
#include <sys/stat.h>

namespace shangque::test {
namespace {

// Runs the refund page against the simulator and records what the simulated group robot receives.
class WatcherAlertsPageTest : public AppSimTest {
protected:
    void SetUp() override
    {
        AppSimTest::SetUp();
        // The settings path points into the test's temporary folder, so the file written by
        // Settings is the one the notifier reads.
        m_context.settingsPath = QString::fromStdString((m_dir.path() / "setsoft.ini").string());
        SimRobots::Clear();
        // The registered secret and the token "refunds" match the webhook URL and secret that
        // Settings writes, so the robot can check the signature.
        SimRobots::SetSecret("refunds", "SECrefunds");
    }
    void TearDown() override
    {
        // The page is released before the notifier, and the robot record is cleared again so the
        // next test starts empty.
        refunds.reset();
        m_context.notifier.reset();
        SimRobots::Clear();
        AppSimTest::TearDown();
    }
    void Settings(const std::string& extra)
    {
        const auto path = m_dir.path() / "setsoft.ini";
        // The [notify] section points the webhook at the simulator. Anything passed in extra is
        // appended after it, for example another section.
        WriteFileBytes(path,
            "[notify]\r\ndingtalk_webhook=" + sim().BaseUrl()
                + "/robot/send?access_token=refunds\r\ndingtalk_secret=SECrefunds\r\n" + extra);
        ::chmod(path.c_str(), 0600);
    }
    void WatchOnePass()
    {
        // Logs in, waits for the login strip, starts the watch and waits until the first pass has
        // listed all 120 refunds and has ended.
        refunds = std::make_unique<RefundPage>(m_context);
        refunds->SetMessageSink([](const QString&) {});
        StoreSimLogin();
        ASSERT_TRUE(m_context.session->ReadShop().ok);
        m_context.session->SetLabels(PlatformSession::kLoggedInText);
        ASSERT_TRUE(WaitUntil([&] { return refunds->loginStrip()->LoggedIn(); }));
        refunds->startButton()->click();
        ASSERT_TRUE(WaitUntil([&] { return refunds->list()->RowCount() == 120 && !refunds->watcher().PassRunning(); }));
    }

    std::unique_ptr<RefundPage> refunds;
};

TEST_F(WatcherAlertsPageTest, ANewRefundReachesTheRobotWithinOnePass)
{
    Settings("");
    WatchOnePass();
    ASSERT_TRUE(WaitUntil([] { return !SimRobots::Received().empty(); }));
    // The extra pause gives a second message time to arrive, so the count of one below also shows
    // that no second message was sent.
    QThread::msleep(100);
    const auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].signed_ok);
    EXPECT_EQ(received[0].content.rfind("【商鹊】新退款申请 120 条", 0), 0u) << received[0].content;
    // Three digits, four asterisks and four digits: the masked form of a phone number.
    EXPECT_TRUE(std::regex_search(received[0].content, std::regex("\\d{3}\\*{4}\\d{4}")));
    EXPECT_FALSE(std::regex_search(received[0].content, std::regex("1380013\\d{4}"))); // no whole phone
    EXPECT_NE(received[0].content.find("订单号 201212-445566000000 "), std::string::npos);
}

TEST_F(WatcherAlertsPageTest, ASwitchedOffEventStaysAtTheDesk)
{
    // Sets the refunds event to 0 in [notify_events].
    Settings("[notify_events]\r\nrefunds=0\r\n");
    WatchOnePass();
    // Waits and then lets queued events run, so a message that would have been sent has had its
    // chance to arrive.
    QThread::msleep(300);
    QApplication::processEvents();
    EXPECT_TRUE(SimRobots::Received().empty());
}

} // namespace
} // namespace shangque::test

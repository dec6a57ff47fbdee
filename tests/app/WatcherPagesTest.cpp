// The tabs "开团提醒" and "新退款提醒" against the simulator: start checks, rows with stars and sounds, the
// repeating timer, stop, the rejected shop, the main picture, the login requirement, "清空" and the
// expired session.
#include "CategoryRankPageFixture.h"
#include "SimFaults.h"
#include "SimMerchant.h"
#include "SimShop.h"
#include "frame/LoginLabels.h"
#include "monitor/AfterSalesWatcher.h"
#include "monitor/GroupOrderPage.h"
#include "monitor/GroupOrderWatcher.h"
#include "monitor/MonitorAlertSound.h"
#include "monitor/RefundPage.h"
#include "monitor/MonitorResume.h"
#include "monitor/WatchResume.h"
#include "notify/AppNotifier.h"
#include "store/SettingsFile.h"
#include "web/LoginStrip.h"
#include "web/LoginWindow.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace shangque::test {
namespace {

// Builds both watcher pages on one context and collects what either page says through its message
// sink. The group order page is given the refund page, which its refund box uses to start the
// refund watch.
class WatcherPagesTest : public AppSimTest {
protected:
    void SetUp() override
    {
        AppSimTest::SetUp();
        m_context.settingsPath = QString::fromStdString((m_dir.path() / "setsoft.ini").string());
        refunds = std::make_unique<RefundPage>(m_context);
        refunds->SetMessageSink([this](const QString& text) { messages << text; });
        groups = std::make_unique<GroupOrderPage>(m_context);
        groups->SetMessageSink([this](const QString& text) { messages << text; });
        groups->SetRefundPage(refunds.get());
        groups->resize(981, 600);
        refunds->resize(981, 600);
    }
    void TearDown() override
    {
        // The group page is destroyed first because it holds a pointer to the refund page.
        groups.reset();
        refunds.reset();
        // A login window may have been opened by a refused start and is deleted here.
        if (auto* window = LoginLabels::Of(m_context).loginWindow())
            delete window;
        // Resets the simulated merchant settings so the next test starts from empty ones.
        SimMerchant::Of(sim()).SetSettings({});
        AppSimTest::TearDown();
    }

    void LogIn()
    {
        // Stores a simulated login, reads the shop and sets the logged-in labels. Then it waits
        // until the refund page's strip shows the login.
        StoreSimLogin();
        ASSERT_TRUE(m_context.session->ReadShop().ok);
        m_context.session->SetLabels(PlatformSession::kLoggedInText);
        ASSERT_TRUE(WaitUntil([&] { return refunds->loginStrip()->LoggedIn(); }));
    }
    void StartShop(const QString& shop, const QString& interval = QStringLiteral("5"))
    {
        // The shop box is editable, so its edit text is the shop id that the start button reads.
        groups->shopBox()->setEditText(shop);
        // The interval is typed in minutes: "3" becomes a timer interval of 180000 ms.
        groups->intervalBox()->setText(interval);
        groups->startButton()->click();
    }
    QStringList Menu(ReportList* list)
    {
        QStringList texts;
        for (QAction* action : list->contextMenu()->actions())
            texts << action->text();
        return texts;
    }

    std::unique_ptr<RefundPage> refunds;
    std::unique_ptr<GroupOrderPage> groups;
    QStringList messages;
};

TEST_F(WatcherPagesTest, GroupOrderPageListsStarsSoundsAndRepeats)
{
    // Before any start the interval box holds 5 and stop is disabled.
    EXPECT_EQ(groups->intervalBox()->text(), "5");
    EXPECT_FALSE(groups->stopButton()->isEnabled());
    EXPECT_EQ(groups->list()->listModel()->captions(),
        QStringList({ "人数", "宝贝id", "用户昵称", "sku", "订单号", "剩余时间(小时)", "开团单号" }));
    EXPECT_EQ(Menu(groups->list()), QStringList({ "复制订单编号", "复制id", "导出表格", "打开连接", "复制参团链接" }));

    groups->soundBox()->setChecked(true);
    // The surrounding space and the line break are trimmed, leaving "200100", as the next checks
    // show.
    StartShop(QStringLiteral(" 200100\r\n"), QStringLiteral("3"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(groups->shopBox()->currentText(), "200100");
    // 3 minutes × 60000 ms = 180000 ms.
    EXPECT_EQ(groups->timer()->interval(), 180000);
    EXPECT_EQ(groups->startButton()->text(), "监控中...");
    EXPECT_FALSE(groups->startButton()->isEnabled());
    EXPECT_TRUE(groups->stopButton()->isEnabled());
    // The cycle runs asynchronously, so this waits for the four rows and the shop name.
    ASSERT_TRUE(WaitUntil([&] { return groups->list()->RowCount() == 4 && !groups->shopLabel()->text().isEmpty(); }));
    EXPECT_EQ(groups->shopLabel()->text(), "开团演示店");
    QStringList ordinals;
    for (int row = 0; row < 4; ++row) {
        ordinals << groups->list()->Cell(row, 0);
        const QVariant icon
            = groups->list()->listModel()->data(groups->list()->listModel()->index(row, 0), Qt::DecorationRole);
        // Only rows 0 and 2 carry an icon. These are the rows where the numbering restarts at 1,
        // and the sound count of 2 matches them.
        EXPECT_EQ(!icon.value<QIcon>().isNull(), row == 0 || row == 2) << row;
        // Without a login the sku column holds the login prompt instead of the sku. After the
        // login in a later test it reads "红色 XL".
        EXPECT_EQ(groups->list()->Cell(row, 3), "请登录拼多多");
    }
    EXPECT_EQ(ordinals, QStringList({ "1", "2", "1", "2" }));
    EXPECT_EQ(groups->sound()->PlayCount(), 2);

    // the timer repeats the cycle: the list is rebuilt and the stars sound again
    groups->timer()->setInterval(50);
    // A 50 ms interval makes the timer fire at once. A play count of at least 4 means a second
    // cycle sounded its two stars again.
    ASSERT_TRUE(WaitUntil([&] { return groups->sound()->PlayCount() >= 4 && groups->list()->RowCount() == 4; }));

    // the main picture of a clicked row, fetched off the UI thread
    groups->ShowPicture(0);
    ASSERT_TRUE(WaitUntil([&] { return !groups->pictureBox()->pixmap().isNull(); }));

    groups->stopButton()->click();
    EXPECT_FALSE(groups->timer()->isActive());
    EXPECT_EQ(groups->startButton()->text(), "开始监控");
    EXPECT_TRUE(groups->startButton()->isEnabled());
    EXPECT_FALSE(groups->stopButton()->isEnabled());
    const int rows = groups->list()->RowCount();
    // After the wait the row count is unchanged, so no cycle ran after stop.
    QTest::qWait(400);
    EXPECT_EQ(groups->list()->RowCount(), rows);

    // a shop id typed again is not added to the history twice
    StartShop(QStringLiteral("200100"));
    groups->stopButton()->click();
    // Starting again with the same id leaves one history entry. Clearing then empties both the
    // history and the edit text.
    EXPECT_EQ(groups->shopBox()->count(), 1);
    groups->clearButton()->click();
    EXPECT_EQ(groups->shopBox()->count(), 0);
    EXPECT_EQ(groups->shopBox()->currentText(), "");
}

TEST_F(WatcherPagesTest, GroupOrderPageRefusalsAndRejectedShop)
{
    // An interval of 2 is below the minimum of 3, an empty id is refused, and "20a" is not all
    // digits. Each refusal leaves the page stopped.
    StartShop(QStringLiteral("200100"), QStringLiteral("2"));
    StartShop(QString());
    StartShop(QStringLiteral("20a"));
    EXPECT_EQ(messages,
        QStringList({ "提醒间隔不要小于3分钟\r\n如果要立刻刷新请停止再按开始", "店铺id未填写", "店铺ID填写错误" }));
    EXPECT_FALSE(groups->timer()->isActive());
    EXPECT_TRUE(groups->startButton()->isEnabled());
    // Invalid ids are refused before any request, so the simulator saw none for "20a".
    EXPECT_TRUE(sim().RequestsTo("/v2/mall/20a/goods").empty());

    messages.clear();
    // This id passes the local checks, and the refusal comes back from the simulated shop, so the
    // message arrives later.
    StartShop(QString::fromUtf8(sim_shop::kRejectedShopId));
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList({ "店铺ID填写错误" }));
    EXPECT_FALSE(groups->timer()->isActive());
    EXPECT_TRUE(groups->startButton()->isEnabled());
    EXPECT_EQ(groups->list()->RowCount(), 0);
    // the page shows that nothing is watched any more
    EXPECT_EQ(groups->startButton()->text(), "开始监控");
    EXPECT_FALSE(groups->stopButton()->isEnabled());
    EXPECT_FALSE(groups->watcher().Watching());
}

TEST_F(WatcherPagesTest, ARefusedCycleBacksOffSaysWhenAlertsOnceAndAGoodOneComesBack)
{
    // Desktop messages are recorded instead of shown, so the test can count the alerts.
    AppNotifier::Of(m_context).SetDesktopMessagesForTesting(true);
    sim().SetFault("/v2/goods/", Fault(SimFaultKind::Captcha));
    StartShop(QStringLiteral("200100"));
    // A refused cycle has ended when no cycle runs, the timer holds the given back-off interval
    // and the status names the next check.
    const auto cycleEnded = [&](int interval) {
        return WaitUntil([&] {
            return !groups->watcher().CycleRunning() && groups->timer()->interval() == interval
                && groups->statusLabel()->text().contains("平台要求验证，下次检查 ");
        });
    };
    // The first refusal backs off to 600000 ms (10 minutes).
    ASSERT_TRUE(cycleEnded(600000)) << groups->statusLabel()->text().toStdString();
    EXPECT_TRUE(groups->statusLabel()->text().contains("平台拒绝：请输入验证码"));
    EXPECT_EQ(groups->list()->RowCount(), 0);
    ASSERT_TRUE(groups->watcher().Tick());
    // A second refusal doubles the interval to 1200000 ms (20 minutes).
    ASSERT_TRUE(cycleEnded(1200000)) << groups->statusLabel()->text().toStdString();
    QTest::qWait(200);
    // Two refusals in a row raise a single desktop alert.
    EXPECT_EQ(AppNotifier::Of(m_context).DesktopMessagesShown(), QStringList { "平台要求验证" }); // one alert

    sim().ClearFaults();
    ASSERT_TRUE(groups->watcher().Tick());
    ASSERT_TRUE(WaitUntil([&] { return groups->list()->RowCount() == 4 && !groups->watcher().CycleRunning(); }));
    // After a good cycle the interval returns to 300000 ms, the 5 minutes in the interval box.
    ASSERT_TRUE(WaitUntil([&] { return groups->timer()->interval() == 300000; }));
    EXPECT_FALSE(groups->statusLabel()->text().contains("平台要求验证"));

    // a refused listing after a good cycle leaves its rows in view, and says they are the last check's
    sim().SetFault("/v2/mall/", Fault(SimFaultKind::Captcha));
    ASSERT_TRUE(groups->watcher().Tick());
    // The back-off starts again at 600000 ms, not at 1200000.
    ASSERT_TRUE(cycleEnded(600000)) << groups->statusLabel()->text().toStdString();
    // The four rows from the good cycle stay in the list.
    EXPECT_EQ(groups->list()->RowCount(), 4);
    EXPECT_TRUE(groups->statusLabel()->text().contains("列表为上次检查的结果"));
    sim().ClearFaults();
    groups->stopButton()->click();
}

TEST_F(WatcherPagesTest, ClearDuringARunningPassListsEachApplicationOnce)
{
    LogIn();
    // Slowing each answer by 150 ms keeps the pass running while the list is cleared.
    sim().SetFault("/mercury", Fault(SimFaultKind::Slow, 150));
    refunds->startButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return refunds->list()->RowCount() > 0; }));
    refunds->ClearList(); // rows of this pass still on their way are dropped; the next pass brings them
    ASSERT_TRUE(WaitUntil([&] { return !refunds->watcher().PassRunning(); }));
    QTest::qWait(100);
    ASSERT_TRUE(refunds->watcher().Tick());
    ASSERT_TRUE(WaitUntil([&] { return !refunds->watcher().PassRunning(); }));
    QTest::qWait(100);
    sim().ClearFaults();
    QSet<QString> orders;
    for (int row = 0; row < refunds->list()->RowCount(); ++row)
        orders.insert(refunds->list()->Cell(row, 5));
    EXPECT_EQ(refunds->list()->RowCount(), 120);
    EXPECT_EQ(orders.size(), 120);
    refunds->stopButton()->click();
}

TEST_F(WatcherPagesTest, WatchersRunningAtTheEndStartAgainAtTheNextStart)
{
    LogIn();
    StartShop(QStringLiteral("200100"));
    refunds->startButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return refunds->list()->RowCount() == 120 && groups->list()->RowCount() == 4; }));
    const QString shop = groups->shopBox()->currentText();

    // the program ends with both running, and starts again
    groups.reset();
    refunds.reset();
    refunds = std::make_unique<RefundPage>(m_context);
    groups = std::make_unique<GroupOrderPage>(m_context);
    groups->shopBox()->setEditText(shop); // as the main window puts the boxes back
    // The new pages resume both watches by themselves, without a click.
    ASSERT_TRUE(WaitUntil([&] { return groups->watcher().Watching() && refunds->IsWatching(); }));
    EXPECT_EQ(groups->startButton()->text(), "监控中...");
    EXPECT_EQ(refunds->startButton()->text(), "监控中...");
    ASSERT_TRUE(WaitUntil([&] { return refunds->list()->RowCount() == 120 && groups->list()->RowCount() == 4; }));
    ASSERT_TRUE(WaitUntil([&] { return !refunds->watcher().PassRunning(); }));
    QTest::qWait(100);
    EXPECT_EQ(refunds->statusLabel()->text(), "已继续上次的监控"); // through the first pass

    // stopped by hand: the next start leaves it stopped; so does the start page's option switched off
    groups->stopButton()->click();
    // Switching off the resume option in the settings file, together with the manual stop, must
    // leave both pages stopped at the next start.
    SettingsFile file(m_context.settingsPath.toStdString());
    ASSERT_TRUE(file.Load());
    MonitorResume::SetEnabled(file, false);
    ASSERT_TRUE(file.Save());
    groups.reset();
    refunds.reset();
    refunds = std::make_unique<RefundPage>(m_context);
    groups = std::make_unique<GroupOrderPage>(m_context);
    groups->shopBox()->setEditText(shop);
    QTest::qWait(300);
    EXPECT_FALSE(groups->watcher().Watching());
    EXPECT_FALSE(refunds->IsWatching());
    // While the option is off, no watch is wanted.
    EXPECT_TRUE(WatchResume::Wanted(m_context, WatchResume::kRefunds) == false);
    MonitorResume::SetEnabled(file, true);
    ASSERT_TRUE(file.Save());
    // With the option on again, refunds are wanted because they were never stopped by hand, while
    // group orders were stopped and are not.
    EXPECT_TRUE(WatchResume::Wanted(m_context, WatchResume::kRefunds));
    EXPECT_FALSE(WatchResume::Wanted(m_context, WatchResume::kGroupOrders));
}

TEST_F(WatcherPagesTest, AlsoWatchingRefundsNeedsTheLogin)
{
    // Asking to watch refunds as well needs a login. Without one the start is refused, the login
    // window opens and neither watch starts.
    groups->refundBox()->setChecked(true);
    StartShop(QStringLiteral("200100"));
    EXPECT_EQ(messages, QStringList({ "请先登录拼多多，或取消勾选“同时监控新退款→限登录的店铺”" }));
    EXPECT_FALSE(groups->timer()->isActive());
    EXPECT_NE(LoginLabels::Of(m_context).loginWindow(), nullptr);
    EXPECT_FALSE(refunds->IsWatching());

    messages.clear();
    LogIn();
    StartShop(QStringLiteral("200100"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_TRUE(refunds->IsWatching());
    EXPECT_EQ(refunds->startButton()->text(), "监控中...");
    ASSERT_TRUE(WaitUntil([&] { return refunds->list()->RowCount() == 120 && groups->list()->RowCount() == 4; }));
    EXPECT_EQ(groups->list()->Cell(0, 3), "红色 XL");
}

TEST_F(WatcherPagesTest, RefundPageWatchesClearsAndStopsOnAnExpiredSession)
{
    EXPECT_EQ(refunds->startButton()->text(), "监控");
    EXPECT_EQ(Menu(refunds->list()), QStringList({ "复制订单号", "打开链接", "导出表格", "清空" }));
    refunds->startButton()->click();
    EXPECT_EQ(messages, QStringList({ "请先登录拼多多" }));
    EXPECT_FALSE(refunds->timer()->isActive());

    messages.clear();
    LogIn();
    refunds->startButton()->click();
    EXPECT_EQ(refunds->startButton()->text(), "监控中...");
    EXPECT_FALSE(refunds->startButton()->isEnabled());
    // 120000 ms is a two-minute refund interval.
    EXPECT_EQ(refunds->timer()->interval(), 120000);
    ASSERT_TRUE(WaitUntil([&] { return refunds->list()->RowCount() == 120 && !refunds->watcher().PassRunning(); }));
    EXPECT_EQ(refunds->list()->Cell(119, 0), "120");
    EXPECT_EQ(refunds->list()->Cell(0, 6), "19.9");
    // The sound plays once for each new refund: 120 times.
    EXPECT_EQ(refunds->sound()->PlayCount(), 120);

    // a second pass adds nothing; after "清空" everything is listed again
    ASSERT_TRUE(refunds->watcher().Tick());
    // Wait blocks until this pass is done, so the count below is final.
    refunds->watcher().Wait();
    QTest::qWait(100);
    // Refunds already listed are not added again.
    EXPECT_EQ(refunds->list()->RowCount(), 120);
    refunds->ClearList();
    EXPECT_EQ(refunds->list()->RowCount(), 0);
    // A 50 ms interval makes the next pass come at once, and it lists all refunds again after the
    // clear.
    refunds->timer()->setInterval(50);
    ASSERT_TRUE(WaitUntil([&] { return refunds->list()->RowCount() == 120; }));
    EXPECT_EQ(refunds->list()->Cell(0, 0), "1");

    // the session expires: the watch stops with the backend's message
    refunds->timer()->setInterval(120000);
    SimMerchant::Of(sim()).EndSessions();
    refunds->ClearList();
    ASSERT_TRUE(WaitUntil([&] { return !refunds->watcher().PassRunning(); }));
    ASSERT_TRUE(refunds->watcher().Tick());
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList({ "退款监控错误：会话已过期" }));
    EXPECT_FALSE(refunds->timer()->isActive());
    EXPECT_EQ(refunds->startButton()->text(), "监控");
    EXPECT_TRUE(refunds->startButton()->isEnabled());
    // The list was cleared before the pass, and the failed pass added nothing to it.
    EXPECT_EQ(refunds->list()->RowCount(), 0);
}

TEST_F(WatcherPagesTest, AlertSoundsAreShortPcmClips)
{
    // Both alert sounds are built in memory as WAV data.
    const QByteArray group = MonitorAlertSound::SynthesizeWav(MonitorAlertSound::Kind::GroupOrder);
    const QByteArray refund = MonitorAlertSound::SynthesizeWav(MonitorAlertSound::Kind::AfterSales);
    EXPECT_TRUE(group.startsWith("RIFF") && refund.startsWith("RIFF"));
    // data bytes / (rate × channels × 2): a little over half a second, about one and a half seconds
    EXPECT_NEAR((group.size() - 44) / (44100.0 * 4), 0.56, 0.01);
    // Mono 16-bit at 16000 Hz gives 32000 bytes per second, so 1.5 s is 48000 data bytes.
    EXPECT_NEAR((refund.size() - 44) / (16000.0 * 2), 1.5, 0.01);
}

} // namespace
} // namespace shangque::test

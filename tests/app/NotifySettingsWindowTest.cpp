// The window "提醒设置" from the start page, its test message and saving, and the program's notifier:
// failures in the status bar, the desktop message while the window is away.
#include "AppSimTestFixture.h"
#include "SimRobots.h"
#include "frame/StartPage.h"
#include "notify/AppNotifier.h"
#include "notify/NotifySettingsWindow.h"
#include "store/SettingsFile.h"
#include "web/PasswordKeychain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

namespace shangque::test {
namespace {

// Fixture that clears the simulated robots before and after each test and installs the in-memory
// secret store as PasswordKeychain's store before building the main window. settings follows the
// settings window opened from the start page and turns null once that window is gone.
class NotifySettingsWindowTest : public AppSimTest {
protected:
    // The robots are reached by their webhook addresses; no platform host goes to the simulator.
    std::vector<std::string> SimHostKeys() const override { return {}; }
    void SetUp() override
    {
        AppSimTest::SetUp();
        SimRobots::Clear();
        PasswordKeychain::SetStoreForTesting(&store);
        window = NewMainWindow();
    }
    void TearDown() override
    {
        // The settings window is closed only if it still exists, and events are processed before
        // the main window and notifier are dropped.
        if (settings)
            settings->close();
        QApplication::processEvents();
        window.reset();
        m_context.notifier.reset();
        // The store is uninstalled only after the window and notifier that used it are gone.
        PasswordKeychain::SetStoreForTesting(nullptr);
        SimRobots::Clear();
        AppSimTest::TearDown();
    }
    // "保存", then the secret store's answer.
    QString SaveAndWait()
    {
        QString result;
        QObject receiver; // the connection ends with this call
        // The lambda writes to the local result, so the connection must end when this call
        // returns, which the stack receiver ensures.
        QObject::connect(settings, &NotifySettingsWindow::saveFinished, &receiver, [&](const QString& text) { result = text; });
        // Save returns whether the values were accepted. The final text comes later through
        // saveFinished, after the secret store answers.
        EXPECT_TRUE(settings->Save());
        EXPECT_TRUE(WaitUntil([&] { return !result.isEmpty(); }));
        return result;
    }
    NotifySettingsWindow* OpenFromStartPage()
    {
        window->startPage()->notifySettingsButton()->click();
        // The first visible settings window among the top-level widgets is taken. If there is
        // none, settings keeps its earlier value, which is null on the first call.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<NotifySettingsWindow*>(widget); found && found->isVisible())
                settings = found;
        return settings;
    }
    std::string Url(const std::string& path) const { return sim().BaseUrl() + path; }

    SecretStoreForTesting store;
    std::unique_ptr<MainWindow> window;
    QPointer<NotifySettingsWindow> settings;
};

TEST_F(NotifySettingsWindowTest, SendsATestMessageAndSavesTheSectionWithoutTheSecret)
{
    ASSERT_NE(OpenFromStartPage(), nullptr);
    EXPECT_EQ(settings->windowTitle(), "提醒设置");
    // The rank-drop box starts at 10 and the growth box at 50.
    EXPECT_EQ(settings->rankDropBox()->value(), 10);
    EXPECT_EQ(settings->growthBox()->value(), 50);

    SimRobots::SetSecret("tok", "SECwin");
    settings->dingTalkBox()->setText(QString::fromStdString(Url("/robot/send?access_token=tok")));
    settings->secretBox()->setText("SECwin");
    settings->weComBox()->setText(QString::fromStdString(Url("/cgi-bin/webhook/send?key=k")));
    // The test button sends to both robots; it is enabled again once sending has finished.
    settings->testButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return settings->testButton()->isEnabled(); }));
    EXPECT_EQ(settings->statusLabel()->text(), "测试消息已发送，请到群里查看。");
    auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 2u);
    for (const auto& message : received)
        if (message.robot == "dingtalk") {
            EXPECT_TRUE(message.signed_ok);
        }

    // The scripted "badtoken" answer for key k makes the WeCom robot report error 93000 in the
    // status label.
    SimRobots::Script("k", { "badtoken" });
    settings->testButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return settings->testButton()->isEnabled(); }));
    EXPECT_TRUE(settings->statusLabel()->text().contains("企业微信机器人返回错误 93000"))
        << settings->statusLabel()->text().toStdString();

    settings->rankDropBox()->setValue(7);
    settings->rankDropEvents()->setChecked(false);
    EXPECT_EQ(SaveAndWait(), "已保存。");
    EXPECT_EQ(store.entries[QString::fromLatin1(AppNotifier::kSecretKey)], "SECwin");
    SettingsFile file(SettingsFile::DefaultPath());
    ASSERT_TRUE(file.Load());
    // The notify section holds exactly these keys in this order, and no secret is among them.
    EXPECT_EQ(file.Keys("notify"),
        (std::vector<std::string> {
            "dingtalk_webhook", "wecom_webhook", "generic_webhook", "rank_drop_places", "competitor_growth" }));
    EXPECT_EQ(file.Get("notify", "rank_drop_places"), "7");
    // An unchecked event type is saved as "0" in its own section.
    EXPECT_EQ(file.Get("notify_events", "rank_drops"), "0");
    EXPECT_EQ(file.ToText().find("SECwin"), std::string::npos);

    // a robot address in clear text is refused and nothing is written
    settings->weComBox()->setText("http://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k");
    // The refused save leaves the file with the address saved before.
    EXPECT_FALSE(settings->Save());
    EXPECT_TRUE(settings->statusLabel()->text().startsWith("未保存")) << settings->statusLabel()->text().toStdString();
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Get("notify", "wecom_webhook"), Url("/cgi-bin/webhook/send?key=k"));
}

TEST_F(NotifySettingsWindowTest, ASecretTheStoreRefusesStaysInTheOwnerOnlyFileAndSignsTheAlerts)
{
    SimRobots::SetSecret("tok", "SECkept");
    // The store refuses writes, so the secret has nowhere to go but the settings file.
    store.refuseWrites = true;
    ASSERT_NE(OpenFromStartPage(), nullptr);
    settings->dingTalkBox()->setText(QString::fromStdString(Url("/robot/send?access_token=tok")));
    settings->secretBox()->setText("SECkept");
    const QString said = SaveAndWait();
    EXPECT_TRUE(said.contains("系统密钥库拒绝保存加签密钥")) << said.toStdString();
    EXPECT_EQ(settings->statusLabel()->text(), said);
    SettingsFile file(SettingsFile::DefaultPath());
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Get("notify", "dingtalk_secret"), "SECkept");
    // The file that holds the secret must be readable by its owner only.
    EXPECT_TRUE(IsOwnerOnlyFile(file.path().string()));
    EXPECT_TRUE(store.entries.empty());

    // the program's alerts are signed with it
    AppNotifier& notifier = AppNotifier::Of(m_context);
    // This waits 300 ms so the notifier can load the settings, including the file's secret, before
    // posting.
    WaitUntil([] { return false; }, 300);
    notifier.Post(NotifyEventKind::Refunds, NewRefundsMessage({ { "880001", "9.9", "", "", "" } }));
    ASSERT_TRUE(WaitUntil([] { return !SimRobots::Received().empty(); }));
    EXPECT_TRUE(SimRobots::Received()[0].signed_ok);

    // once the store takes it, the file's copy goes
    store.refuseWrites = false;
    EXPECT_EQ(SaveAndWait(), "已保存。");
    ASSERT_TRUE(file.Load());
    // Once the store accepts the secret, the copy in the file is removed.
    EXPECT_FALSE(file.Has("notify", "dingtalk_secret"));
    EXPECT_EQ(store.entries[QString::fromLatin1(AppNotifier::kSecretKey)], "SECkept");
}

TEST_F(NotifySettingsWindowTest, AFailedReadOfTheStoreNeverDeletesTheSecret)
{
    store.entries[QString::fromLatin1(AppNotifier::kSecretKey)] = "SECold";
    // Reads of the store fail, so the box stays empty although a secret is kept.
    store.failReads = true;
    ASSERT_NE(OpenFromStartPage(), nullptr);
    WaitUntil([] { return false; }, 200); // the read has failed by now
    EXPECT_TRUE(settings->secretBox()->text().isEmpty());
    settings->rankDropBox()->setValue(8);
    // Saving with an empty secret box after a failed read must neither delete nor overwrite the
    // kept secret.
    ASSERT_TRUE(settings->Save());
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(settings->statusLabel()->text(), "已保存。");
    EXPECT_EQ(store.deletes, 0);
    EXPECT_EQ(store.entries[QString::fromLatin1(AppNotifier::kSecretKey)], "SECold");
}

TEST_F(NotifySettingsWindowTest, FailuresReachTheStatusBarAndTheDesktopMessageShowsWhileAway)
{
    DataFolder::EnsureExists();
    // The settings file is written directly, with CRLF line ends, holding a WeCom webhook with key
    // "bad" and group-order alerts switched off.
    WriteFileBytes(DataFolder::File("setsoft.ini"),
        "[notify]\r\nwecom_webhook=" + Url("/cgi-bin/webhook/send?key=bad")
            + "\r\n[notify_events]\r\ngroup_orders=0\r\n");
    // Two scripted failures cover the two refund posts that reach WeCom in this test.
    SimRobots::Script("bad", { "badtoken", "badtoken" });
    AppNotifier& notifier = AppNotifier::Of(m_context); // made by the window's pages already
    // Reload makes the notifier read the file that was just written.
    notifier.Reload();
    WaitUntil([] { return false; }, 500); // the secret store answers, the new channels take over
    QStringList failures;
    QObject receiver; // the connection ends with the test
    QObject::connect(&notifier, &AppNotifier::deliveryFailed, &receiver, [&](const QString& text) { failures << text; });
    notifier.Post(NotifyEventKind::Refunds, NewRefundsMessage({ { "880001", "9.9", "", "张三", "13812345678" } }));
    notifier.Post(NotifyEventKind::GroupOrders, NewGroupOrdersMessage({ { "880002" } })); // switched off
    // Exactly two failures arrive, one from WeCom and one from the desktop, both for the refund;
    // the switched-off group-order post adds none.
    ASSERT_TRUE(WaitUntil([&] { return failures.size() == 2; }));
    EXPECT_TRUE(failures.contains(
        "提醒发送失败：企业微信机器人，新退款申请：企业微信机器人返回错误 93000：invalid webhook url, hint: [sim]"))
        << failures.join(" | ").toStdString();
    // the main window was never shown and there is no tray icon here: the desktop message could not be
    // shown, so it is not delivered either
    EXPECT_TRUE(failures.contains("提醒发送失败：桌面提醒，新退款申请：托盘图标不可用，桌面提醒未能显示"))
        << failures.join(" | ").toStdString();
    EXPECT_EQ(notifier.FailedCount(), 2);
    EXPECT_TRUE(notifier.DesktopMessagesShown().isEmpty());

    // with a tray icon it is shown and delivered
    notifier.SetDesktopMessagesForTesting(true);
    notifier.Post(NotifyEventKind::Refunds, NewRefundsMessage({ { "880003", "1", "", "", "" } }));
    EXPECT_TRUE(WaitUntil([&] { return notifier.DesktopMessagesShown() == QStringList { "新退款申请" }; }));
    ASSERT_GE(SimRobots::Received().size(), 1u);
    // The first message a robot received does not contain the phone number given in the first
    // refund row.
    EXPECT_EQ(SimRobots::Received()[0].content.find("13812345678"), std::string::npos);
}

TEST_F(NotifySettingsWindowTest, AWatcherAlertShownNowhereIsAlertedAgainByTheNextPass)
{
    AppNotifier& notifier = AppNotifier::Of(m_context); // the desktop is the only channel
    notifier.Reload();
    WaitUntil([] { return false; }, 500);
    QStringList failures;
    QObject receiver;
    QObject::connect(
        &notifier, &AppNotifier::deliveryFailed, &receiver, [&](const QString& text) { failures << text; });
    RefundRow row;
    row.order_sn = "201212-1";
    row.goods_id = "880001";
    // known reports whether AlertMemory has recorded the refund's order number as already alerted.
    const auto known = [] { return AlertMemory().Knows(AlertMemory::kRefund, "201212-1"); };

    // away from the window without a tray icon: not shown, so not alerted
    notifier.PostRefunds({ row });
    // A desktop alert that could not be shown yields one failure and is not remembered, so the
    // next pass alerts it again.
    ASSERT_TRUE(WaitUntil([&] { return failures.size() == 1 && !known(); }));

    notifier.SetDesktopMessagesForTesting(true);
    notifier.PostRefunds({ row });
    ASSERT_TRUE(WaitUntil([&] { return notifier.DesktopMessagesShown() == QStringList { "新退款申请" }; }));
    // Once the desktop message has been shown, the order is remembered.
    EXPECT_TRUE(known());
    notifier.PostRefunds({ row }); // shown once: never again
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(notifier.DesktopMessagesShown().size(), 1);
    // The repeat post shows nothing new and adds no failure.
    EXPECT_EQ(failures.size(), 1);
}

} // namespace
} // namespace shangque::test

// The login window, the login-state labels of the five pages, the status bar's shop field and the
// heartbeat timer, against the simulator's merchant backend.
#include "AppSimTestFixture.h"
#include "SimMerchant.h"
#include "frame/LoginLabels.h"
#include "store/SettingsFile.h"
#include "SimFaults.h"
#include "web/BrowserCookieStore.h"
#include "web/HttpClient.h"
#include "web/LoginStrip.h"
#include "web/LoginWindow.h"
#include "web/PasswordKeychain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <optional>

namespace shangque::test {
namespace {

// Fixture that starts a simulator of its own for each test, points the merchant host at it and
// empties the shared browser cookie store. It also collects every text LoginLabels shows into
// m_messages, in the order the texts are shown, so tests can compare the whole list.
class LoginWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // ASSERT in SetUp ends the test when the simulator cannot start. The host override must
        // come after it, since it uses the simulator's base URL.
        ASSERT_TRUE(StartOwnSim(m_sim));
        ASSERT_TRUE(Hosts::Override("merchant", m_sim.BaseUrl()));
        // The cookie store is emptied here and again in TearDown, so a session cookie left by one
        // test cannot log in the next.
        BrowserCookieStore::Instance().Clear();
        m_login = &LoginLabels::Of(m_context);
        QObject::connect(m_login, &LoginLabels::messageShown, [this](const QString& text) { m_messages << text; });
    }
    void TearDown() override
    {
        // Message boxes a test leaves open, such as the expired-login box, are closed before the
        // fixture goes away.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                box->close();
        }
        // A login window that is still open is deleted before the login state is reset. Tests that
        // close their window see loginWindow() return null here.
        if (m_login->loginWindow())
            delete m_login->loginWindow();
        // After this reset, the next LoginLabels::Of call builds new labels. The restart test
        // relies on this.
        m_context.login.reset();
        BrowserCookieStore::Instance().Clear();
        AppTest::TearDown();
    }

    // Opens the login window and waits for its first captcha.
    LoginWindow* Open()
    {
        // OpenLoginWindow returns the window at once, but the captcha arrives later. The signal is
        // connected before WaitUntil spins the event loop, and the boxes are only used after
        // captchaShown.
        LoginWindow* window = m_login->OpenLoginWindow();
        bool shown = false;
        QObject::connect(window, &LoginWindow::captchaShown, [&shown] { shown = true; });
        // EXPECT is used instead of ASSERT because gtest's ASSERT cannot be used in a function
        // that returns a value. On a timeout the window is still returned.
        EXPECT_TRUE(WaitUntil([&] { return shown; }));
        return window;
    }

    // Logs in through PlatformSession itself, without the window. It loads a captcha, then sends
    // the simulator's own account, password and captcha, so the result does not depend on any
    // typed text.
    void LoginDirectly()
    {
        PlatformSession& session = *m_context.session;
        ASSERT_TRUE(session.LoadCaptcha().ok);
        const SimMerchantSettings s = SimMerchant::Of(m_sim).Settings();
        ASSERT_TRUE(session.PasswordLogin(s.account, s.password, s.captcha).ok);
        // Processing events lets LoginLabels react to the session's new state, because callers
        // read Text() right afterwards.
        QCoreApplication::processEvents();
    }

    PlatformSim m_sim;
    LoginLabels* m_login = nullptr;
    QStringList m_messages;
};

TEST_F(LoginWindowTest, WindowHasItsCaptionSizeAndControls)
{
    LoginWindow* window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("登录拼多多"));
    // The window has a fixed size of 937 by 539 and is not modal, so the main window stays usable
    // while it is open.
    EXPECT_EQ(window->size(), QSize(937, 539));
    EXPECT_FALSE(window->isModal());
    // The three input boxes are found by their objectName, which the settings file also uses as
    // keys.
    for (const char* name : {"编辑框2拼多多账号", "编辑框2拼多多密码", "编辑框2拼多多登录验证码"})
        EXPECT_NE(window->findChild<QLineEdit*>(QString::fromUtf8(name)), nullptr) << name;
    EXPECT_EQ(window->passwordBox()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window->captchaPicture()->objectName(), QStringLiteral("图片框2拼多多登录2post"));
    EXPECT_FALSE(window->captchaPicture()->pixmap().isNull());
    EXPECT_EQ(window->loginButton()->text(), QStringLiteral("登录"));
    EXPECT_EQ(window->takeOverButton()->text(), QStringLiteral("获取权限并关闭"));
    ASSERT_NE(window->browser(), nullptr);
    EXPECT_EQ(window->browser()->objectName(), QStringLiteral("互联网浏览器2拼多多登录"));
    // The embedded browser should load the merchant root with a trailing slash. The URLs are
    // compared as strings, so the slash matters.
    const QString root = QString::fromStdString(m_sim.BaseUrl() + "/");
    EXPECT_TRUE(WaitUntil([&] { return window->browser()->url().toString() == root; }))
        << window->browser()->url().toString().toStdString();

    // Another click on a login button brings the same window back.
    EXPECT_EQ(m_login->OpenLoginWindow(), window);

    // A screenshot is written only when the environment variable is set; otherwise this block is
    // skipped.
    if (const QByteArray shot = qgetenv("SHANGQUE_SCREENSHOT_DIR"); !shot.isEmpty()) {
        // A predicate that never holds makes WaitUntil wait its full 1500 ms timeout, which is
        // used here as a delay.
        WaitUntil([&] { return false; }, 1500); // let the page paint
        window->grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("/login-window.png"));
    }
}

TEST_F(LoginWindowTest, PasswordLoginSetsLabelsShopAndHeartbeatAndClosesTheWindow)
{
    auto mainWindow = NewMainWindow();
    LoginWindow* window = Open();
    // The QPointer turns null when the window is deleted, which is how the test sees that the
    // window closed itself after a successful login.
    QPointer<LoginWindow> guard(window);
    window->accountBox()->setText(QStringLiteral("demo"));
    window->passwordBox()->setText(QStringLiteral("demo-pass"));
    // "2468" is the captcha the simulator accepts, unlike the "0000" in the wrong-captcha test.
    window->captchaBox()->setText(QStringLiteral("2468"));
    window->loginButton()->click();

    ASSERT_TRUE(WaitUntil([&] { return guard.isNull(); }));
    // Exactly one message is expected: the success text, shown once.
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("登录成功")});
    EXPECT_EQ(m_login->Text(), QStringLiteral("登录成功"));
    EXPECT_EQ(mainWindow->shopName(), QStringLiteral("商鹊演示店"));
    EXPECT_EQ(m_login->heartbeatTimer()->objectName(), QStringLiteral("时钟2拼多多掉线心跳"));
    EXPECT_TRUE(m_login->heartbeatTimer()->isActive());
    // After a password login the heartbeat runs every 440000 ms, that is 440 s. A browser takeover
    // uses 24000 ms instead.
    EXPECT_EQ(m_login->heartbeatTimer()->interval(), 440000);

    // The five pages' labels all read the same text.
    const char* labels[] = {"透明标签登录状态", "透明标签2登录状态2数据化选词", "透明标签2登录状态2新退款提醒",
                            "透明标签2登录状态2直通车管理", "透明标签2登录状态2店铺数据"};
    // Each of the five pages' labels is looked up by objectName on the main window and must read
    // the success text.
    for (const char* name : labels) {
        auto* label = mainWindow->findChild<QLabel*>(QString::fromUtf8(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QStringLiteral("登录成功")) << name;
    }
}

TEST_F(LoginWindowTest, WrongCaptchaKeepsTheWindowOpenWithTheServersMessage)
{
    LoginWindow* window = Open();
    window->accountBox()->setText(QStringLiteral("demo"));
    window->passwordBox()->setText(QStringLiteral("demo-pass"));
    window->captchaBox()->setText(QStringLiteral("0000"));
    window->loginButton()->click();
    // The test waits both for the message and for the login button to be enabled again, so the
    // request has fully finished before the window state is checked.
    ASSERT_TRUE(WaitUntil([&] { return !m_messages.isEmpty() && window->loginButton()->isEnabled(); }));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("验证码错误")});
    // On a refused login, LoginLabels still holds the same window, and the labels and heartbeat
    // stay as they were before logging in.
    EXPECT_EQ(m_login->loginWindow(), window);
    EXPECT_EQ(m_login->Text(), QStringLiteral("未登录"));
    EXPECT_FALSE(m_login->heartbeatTimer()->isActive());
}

TEST_F(LoginWindowTest, BrowserLoginRunsTheHeartbeatEvery24Seconds)
{
    LoginWindow* window = Open();
    QPointer<LoginWindow> guard(window);
    // What a login in the page leaves in the shared store.
    BrowserCookieStore::Instance().Set(m_sim.BaseUrl(), SimMerchant::kSessionCookie,
                                       SimMerchant::Of(m_sim).IssueSession() + "; httponly");
    // The takeover button reads the merchant session from the shared cookie store that was filled
    // above, with no password or captcha typed.
    window->takeOverButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return guard.isNull(); }));
    // A login taken from the browser shows no message at all.
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(',').toStdString();
    EXPECT_EQ(m_login->Text(), QStringLiteral("登录成功"));
    // A takeover runs the heartbeat every 24000 ms (24 s), much more often than the 440000 ms
    // after a password login.
    EXPECT_EQ(m_login->heartbeatTimer()->interval(), 24000);
    EXPECT_TRUE(m_login->heartbeatTimer()->isActive());
}

TEST_F(LoginWindowTest, OpeningExpiresTheMerchantCookiesOfTheStore)
{
    // An old merchant session cookie is planted before opening. Opening the window must remove it,
    // so the page cannot reuse a stale login.
    BrowserCookieStore::Instance().Set(m_sim.BaseUrl(), SimMerchant::kSessionCookie, "old-login");
    Open();
    EXPECT_EQ(BrowserCookieStore::Instance().Read(m_sim.BaseUrl(), true).find("old-login"), std::string::npos);
}

TEST_F(LoginWindowTest, ClosingWithoutLoginKeepsTheStateAndSavesTheBoxesButNotThePassword)
{
    // The test logs in first, so closing the window can be checked not to undo an existing login.
    LoginDirectly();
    ASSERT_EQ(m_login->Text(), QStringLiteral("登录成功"));
    // The session's cookie text is captured here, to prove that closing the window does not touch
    // it.
    const std::string cookies = m_context.session->CookieText();

    LoginWindow* window = Open();
    QPointer<LoginWindow> guard(window);
    window->accountBox()->setText(QStringLiteral("shop-a"));
    window->passwordBox()->setText(QStringLiteral("secret-pw"));
    window->captchaBox()->setText(QStringLiteral("9999"));
    // The window is closed without clicking login, with new text in all three boxes.
    window->close();
    ASSERT_TRUE(WaitUntil([&] { return guard.isNull(); }));

    EXPECT_EQ(m_login->Text(), QStringLiteral("登录成功"));
    EXPECT_TRUE(m_login->heartbeatTimer()->isActive());
    EXPECT_EQ(m_login->heartbeatTimer()->interval(), 440000);
    EXPECT_TRUE(m_context.session->LoggedIn());
    EXPECT_EQ(m_context.session->CookieText(), cookies);

    // A new SettingsFile loaded from disk shows what closing the window actually wrote.
    SettingsFile settings(SettingsFile::DefaultPath());
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.Get("编辑框", "编辑框2拼多多账号"), "shop-a");
    EXPECT_EQ(settings.Get("编辑框", "编辑框2拼多多登录验证码"), "9999");
    // The password must appear neither as a key nor anywhere in the file's text.
    EXPECT_FALSE(settings.Has("编辑框", "编辑框2拼多多密码"));
    EXPECT_EQ(settings.ToText().find("secret-pw"), std::string::npos);

    // The next opening puts the account back.
    LoginWindow* again = Open();
    EXPECT_EQ(again->accountBox()->text(), QStringLiteral("shop-a"));
}

TEST_F(LoginWindowTest, HeartbeatTimerLogsOutOnErrorCode40001)
{
    auto mainWindow = NewMainWindow();
    LoginDirectly();
    // Waiting for the shop name proves the first user-info request succeeded. Clearing the
    // messages then leaves only what the heartbeat produces.
    ASSERT_TRUE(WaitUntil([&] { return mainWindow->shopName() == QStringLiteral("商鹊演示店"); }));
    m_messages.clear();

    // Code 400011 comes first: the login must survive answers whose code is not exactly 40001.
    SimMerchant::Of(m_sim).SetUserInfoErrorCode(400011);
    // start(1) restarts the heartbeat with a 1 ms interval, so the ticks come fast enough for the
    // test.
    m_login->heartbeatTimer()->start(1);
    ASSERT_TRUE(WaitUntil([&] { return !m_sim.RequestsTo("/userinfo").empty() && m_sim.RequestsTo("/userinfo").size() > 2; }));
    EXPECT_EQ(m_login->Text(), QStringLiteral("登录成功"));

    // Once the code is 40001, the heartbeat stops itself, clears the shop name, resets every label
    // and shows the logged-out message exactly once.
    SimMerchant::Of(m_sim).SetUserInfoErrorCode(40001);
    ASSERT_TRUE(WaitUntil([&] { return !m_login->heartbeatTimer()->isActive(); }));
    EXPECT_EQ(m_login->Text(), QStringLiteral("未登录"));
    EXPECT_TRUE(mainWindow->shopName().isEmpty());
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("拼多多登录已掉线！")});
    auto* label = mainWindow->findChild<QLabel*>(QStringLiteral("透明标签2登录状态2店铺数据"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("未登录"));
}

// A restart finds the login where the merchant left it (checked with the backend first); a merchant request
// answered with an expired login sets every label to "未登录" and offers the login window.
TEST_F(LoginWindowTest, TheLoginComesBackAfterARestartAndAnExpiredOneOffersTheLoginWindow)
{
    LoginDirectly();
    ASSERT_TRUE(WaitUntil([&] { return m_login->Text() == QStringLiteral("登录成功"); }));
    m_messages.clear();
    // the program ends and starts again: a fresh session, its labels, its main window
    m_context.login.reset();
    m_context.session = std::make_shared<PlatformSession>();
    auto mainWindow = NewMainWindow();
    m_login = &LoginLabels::Of(m_context);
    // The test connects again, because the earlier connection belonged to the labels that were
    // just dropped.
    QObject::connect(m_login, &LoginLabels::messageShown, [this](const QString& text) { m_messages << text; });
    // The shop name appears only after the restored login has been checked with the backend.
    ASSERT_TRUE(WaitUntil([&] { return mainWindow->shopName() == QStringLiteral("商鹊演示店"); }));
    auto* label = mainWindow->findChild<QLabel*>(QStringLiteral("透明标签2登录状态2店铺数据"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("登录成功"));
    EXPECT_TRUE(m_login->heartbeatTimer()->isActive());
    // The restored login must not show the success message again.
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString(); // no "登录成功" box at start

    // The fault makes /userinfo answer as an expired login. Clearing the faults right after the
    // single request leaves only that request answered this way.
    m_sim.SetFault("/userinfo", Fault(SimFaultKind::LoginExpired));
    HttpRequest request; // any merchant request of any tool
    request.url = m_sim.BaseUrl() + "/userinfo";
    m_context.session->FetchWithCookies(request);
    m_sim.ClearFaults();
    // The expired-login box appears asynchronously, and the test waits for it before checking the
    // labels.
    ASSERT_TRUE(WaitUntil([&] { return m_login->expiredBox() != nullptr; }));
    EXPECT_EQ(label->text(), QStringLiteral("未登录"));
    EXPECT_TRUE(mainWindow->shopName().isEmpty());
    EXPECT_FALSE(m_login->heartbeatTimer()->isActive());
    EXPECT_EQ(m_messages, QStringList { QStringLiteral("登录已过期，请重新登录") });
    QPushButton* again = nullptr;
    // The re-login button is found by its text among the box's buttons.
    for (QAbstractButton* button : m_login->expiredBox()->buttons())
        if (button->text() == QStringLiteral("重新登录"))
            again = qobject_cast<QPushButton*>(button);
    ASSERT_NE(again, nullptr);
    again->click();
    EXPECT_NE(m_login->loginWindow(), nullptr);

    // and the next start finds no login to restore
    m_context.login.reset();
    m_context.session = std::make_shared<PlatformSession>();
    auto third = NewMainWindow();
    m_login = &LoginLabels::Of(m_context);
    // This waits 300 ms so that any restore attempt by the third start has time to finish.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(m_login->Text(), QStringLiteral("未登录"));
    EXPECT_TRUE(third->shopName().isEmpty());
}

TEST_F(LoginWindowTest, PasswordComesBackFromTheSecretStore)
{
    // This test uses the real system keychain, not the in-memory store. It writes the password
    // under the window's key and waits for the asynchronous result.
    PasswordKeychain keychain;
    const QString key = QString::fromUtf8(LoginWindow::kPasswordKey);
    std::optional<bool> written;
    keychain.Write(key, QStringLiteral("kept-pw"), m_login, [&written](bool ok) { written = ok; });
    ASSERT_TRUE(WaitUntil([&] { return written.has_value(); }));
    // When the keychain refuses the write, the test is skipped rather than failed.
    if (!*written)
        GTEST_SKIP() << "no secret service answers here, so the password is not kept (by design)";

    LoginWindow* window = Open();
    // The kept password is filled into the box asynchronously, after the window opens.
    EXPECT_TRUE(WaitUntil([&] { return window->passwordBox()->text() == QStringLiteral("kept-pw"); }));
    // Closing after the merchant emptied the box removes the entry.
    QTest::keyClick(window->passwordBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->passwordBox(), Qt::Key_Backspace);
    ASSERT_TRUE(window->passwordBox()->text().isEmpty());
    window->close();
    // Jobs of the secret store run in order, so this read sees the removal.
    std::optional<QString> read;
    keychain.Read(key, m_login, [&read](const QString& text) { read = text; });
    ASSERT_TRUE(WaitUntil([&] { return read.has_value(); }));
    // An empty read result means the entry is gone.
    EXPECT_TRUE(read->isEmpty());
}

// The kept password, against an in-memory secret store: an empty box removes it only when the merchant
// emptied it (not while the store's answer is on its way), and the program's exit with the window open
// writes it before the program quits.
TEST_F(LoginWindowTest, TheKeptPasswordIsRemovedOnlyWhenClearedAndWrittenBeforeExit)
{
    const QString key = QString::fromUtf8(LoginWindow::kPasswordKey);
    // An in-memory store is pre-filled with a kept password and installed in place of the system
    // keychain.
    SecretStoreForTesting store;
    store.entries[key] = QStringLiteral("kept-pw");
    PasswordKeychain::SetStoreForTesting(&store);
    // The destructor uninstalls the test store even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { PasswordKeychain::SetStoreForTesting(nullptr); }
    } restore;

    // closed before the store answered: the box is still empty, the kept password stays
    store.holdReads = true;
    QPointer<LoginWindow> window = Open();
    EXPECT_TRUE(window->passwordBox()->text().isEmpty());
    window->close();
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    store.AnswerReads(); // too late for the closed window
    EXPECT_EQ(store.entries[key], QStringLiteral("kept-pw"));
    // The kept password is neither overwritten nor deleted, because the box was empty only because
    // the answer had not arrived yet.
    EXPECT_EQ(store.deletes, 0);

    // the merchant empties the box: the kept password goes
    store.holdReads = false;
    window = Open();
    // With reads answered straight away, the kept password fills the box before it is cleared.
    ASSERT_TRUE(WaitUntil([&] { return window->passwordBox()->text() == QStringLiteral("kept-pw"); }));
    QTest::keyClick(window->passwordBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->passwordBox(), Qt::Key_Backspace);
    window->close();
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    EXPECT_EQ(store.entries.count(key), 0u);
    // Exactly one delete reached the store.
    EXPECT_EQ(store.deletes, 1);

    // the program ends (tray "关闭", end of session) with the window open and a new password typed
    auto mainWindow = NewMainWindow();
    window = Open();
    // A login window opened once a main window exists is parented to it, as the page-button test
    // also checks.
    ASSERT_EQ(window->parentWidget(), mainWindow.get());
    QTest::keyClicks(window->passwordBox(), QStringLiteral("new-pw"));
    // The spy counts quitRequested, which Shutdown emits once it has finished its work.
    QSignalSpy quit(mainWindow.get(), &MainWindow::quitRequested);
    mainWindow->Shutdown();
    ASSERT_TRUE(WaitUntil([&] { return quit.count() == 1; }));
    EXPECT_FALSE(window.isNull()); // still open: written by the exit itself, not by a later teardown
    // The newly typed password replaced the entry during Shutdown.
    EXPECT_EQ(store.entries[key], QStringLiteral("new-pw"));
}

TEST_F(LoginWindowTest, PageButtonsOpenTheLoginWindow)
{
    auto mainWindow = NewMainWindow();
    // These are the login buttons of the five pages, named after the same pages as the labels
    // above.
    const char* buttons[] = {"按钮4登录拼多多", "按钮2登录拼多多2数据化选词", "按钮2登录拼多多2新退款提醒",
                             "按钮2登录拼多多2直通车管理", "按钮2登录拼多多2店铺数据"};
    for (const char* name : buttons) {
        auto* button = mainWindow->findChild<QPushButton*>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        // Only the first page's button carries the "0." prefix in its text.
        EXPECT_EQ(button->text(), QString::fromUtf8(std::string(name) == "按钮4登录拼多多" ? "0.登录拼多多" : "登录拼多多"));
        button->click();
        ASSERT_NE(m_login->loginWindow(), nullptr) << name;
        EXPECT_EQ(m_login->loginWindow()->parentWidget(), mainWindow.get());
        // Deleting the window makes the next button click build a new one, so the parent check is
        // repeated for every button.
        delete m_login->loginWindow();
    }
}

} // namespace
} // namespace shangque::test

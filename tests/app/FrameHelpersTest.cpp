/*
 * Exercises the window-frame helpers: which targets may be handed to the system shell, a key guard
 * that drops pastes from an empty clipboard, notice boxes raised from the GUI thread and from a
 * worker, asynchronous waits for top-level windows to appear or vanish, shutdown on SIGTERM, the
 * start page's announcement download and where secondary windows are placed. Side effects are
 * replaced wherever the helpers allow it, with a recording shell opener, a local PlatformSim
 * server and host overrides. Asynchronous results land in std::optional values or a QSignalSpy and
 * are polled under a timeout, so a callback that never fires fails the test instead of hanging it.
 */
#include "AppTestFixture.h"
#include "PlatformSim.h"
#include "frame/EmptyPasteGuard.h"
#include "frame/NoticeBox.h"
#include "frame/SettingsBinding.h"
#include "frame/ShellOpen.h"
#include "frame/StartPage.h"
#include "frame/TerminationWatcher.h"
#include "frame/WindowPlacement.h"
#include "frame/WindowWait.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <optional>
#include <thread>

namespace shangque::test {

TEST(OpenInShell, OpensOnlyWebPagesAndFilesTheProgramWrote)
{
    // Both files exist on disk in the same folder, and only `written` is passed to
    // TrustFileForShell, so the trust call is the only thing separating the allowed file from the
    // refused one.
    TempDir dir;
    const QString written = QString::fromStdString((dir / "chart.html").string());
    const QString foreign = QString::fromStdString((dir / "other.sh").string());
    WriteFileBytes(dir / "chart.html", "<html></html>");
    WriteFileBytes(dir / "other.sh", "#!/bin/sh");
    TrustFileForShell(written);

    struct Case {
        QString target;
        bool allowed;
    };
    const Case cases[] = {
        {"https://mobile.yangkeduo.com", true},
        {"http://127.0.0.1:8080/a?b=c", true},
        {written, true},
        {QUrl::fromLocalFile(written).toString(), true},
        {foreign, false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"https://", false},
        {"", false},
    };
    QList<QUrl> opened;
    // The recorder returns true without opening anything, so each target that got past the checks
    // shows up in `opened`.
    SetShellOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        opened.clear();
        EXPECT_EQ(OpenInShell(c.target), c.allowed);
        // A refused target must leave `opened` empty, which proves the refusal happens before the
        // opener is called.
        EXPECT_EQ(opened.size(), c.allowed ? 1 : 0);
    }
    // Clears the recorder, which captures the local `opened` by reference and must not be called
    // after this test returns.
    SetShellOpener({});
}

// Counts the key presses (modifier keys aside) that reach the text box past the guard.
class KeyPressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // QTest::keyClick with a modifier also sends the modifier's own key press, so Control
            // and Shift are left out and only the V, Insert or A press is counted.
            presses += key != Qt::Key_Control && key != Qt::Key_Shift;
        }
        // Returning false passes every event on to the box, so the counter only observes.
        return false;
    }
};

// Pasting from an empty clipboard into a multi-line box crashes Qt 6.4 on X11; the guard swallows just
// that paste: a paste with content and every other key go through.
TEST(EmptyPasteGuard, SwallowsOnlyAPasteFromAnEmptyClipboard)
{
    QPlainTextEdit box;
    KeyPressCounter counter;
    EmptyPasteGuard guard;
    box.installEventFilter(&counter);
    box.installEventFilter(&guard); // the filter installed last runs first
    // With the clipboard cleared, both paste shortcuts, Ctrl+V and Shift+Insert, hit the empty
    // case, and a count of 0 shows the guard dropped both.
    QApplication::clipboard()->clear();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(counter.presses, 0);
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_EQ(counter.presses, 1);
    // With text on the clipboard the same Ctrl+V gets through: the count goes from 1 to 2 and the
    // box holds the earlier "a" followed by the pasted text.
    QApplication::clipboard()->setText(QStringLiteral("女鞋"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(counter.presses, 2);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("a女鞋"));
    // The clipboard is shared by the whole application, so it is emptied again for later tests.
    QApplication::clipboard()->clear();
}

TEST(NoticeBox, UsesTheFriendlyCaptionAndAVisibleOwner)
{
    QWidget owner;
    owner.show();
    // No owner is passed: the box is expected to take the shown `owner` as its parent and to use
    // the default caption.
    QMessageBox* box = NoticeBox(QStringLiteral("请先登录"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("友情提醒"));
    EXPECT_EQ(box->text(), QStringLiteral("请先登录"));
    EXPECT_EQ(box->parentWidget(), &owner);
    box->close();
    QMessageBox* other = NoticeBox(QStringLiteral("x"), QStringLiteral("别的标题"));
    EXPECT_EQ(other->windowTitle(), QStringLiteral("别的标题"));
    other->close();

    // A non-null starting value means the later check proves the worker's call really returned
    // nullptr, not that the variable was never written.
    QMessageBox* fromWorker = reinterpret_cast<QMessageBox*>(1);
    std::thread worker([&] { fromWorker = NoticeBox(QStringLiteral("来自后台")); });
    worker.join();
    EXPECT_EQ(fromWorker, nullptr);
    QWidget* shown = nullptr;
    // Called off the GUI thread, NoticeBox returns no pointer, yet the box is still shown later on
    // the GUI thread; it is found among the top-level windows by its caption, and its text shows
    // it is the worker's box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = WindowWait::FindTopLevel(QStringLiteral("友情提醒"), {})); }));
    EXPECT_EQ(qobject_cast<QMessageBox*>(shown)->text(), QStringLiteral("来自后台"));
    shown->close();
}

TEST(WindowWait, ReportsAWindowThatAppearsAndOneThatGoes)
{
    QObject context;
    QWidget target;
    target.setWindowTitle(QStringLiteral("登录拼多多"));
    target.setObjectName(QStringLiteral("LoginWindow"));
    // The target only appears 120 ms after the wait starts, so ForWindow has to keep looking
    // rather than check once.
    QTimer::singleShot(120, &target, [&] { target.show(); });

    std::optional<QWidget*> found;
    // Matches by title alone. The callback receives the window, or nullptr once the 5000 ms run
    // out.
    WindowWait::ForWindow(QStringLiteral("登录拼多多"), {}, 5000, &context, [&](QWidget* w) { found = w; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 5000));
    EXPECT_EQ(*found, &target);

    std::optional<QWidget*> byClass;
    // Matches by class name alone; any visible top-level QWidget qualifies, so only a non-null
    // result is checked.
    WindowWait::ForWindow({}, QStringLiteral("QWidget"), 1000, &context, [&](QWidget* w) { byClass = w; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return byClass.has_value(); }, 5000));
    EXPECT_NE(*byClass, nullptr);

    std::optional<bool> gone;
    QTimer::singleShot(120, &target, [&] { target.hide(); });
    // Here the second argument matches the name set with setObjectName, while above the same
    // position held the class name "QWidget".
    WindowWait::UntilGone({}, QStringLiteral("LoginWindow"), 5000, &context, [&](bool g) { gone = g; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.has_value(); }, 5000));
    EXPECT_TRUE(*gone);
}

TEST(WindowWait, TimesOutAndRefusesAnEmptyQuery)
{
    QObject context;
    std::optional<QWidget*> found;
    // No window has this title: after 100 ms the callback still runs, with nullptr.
    WindowWait::ForWindow(QStringLiteral("不存在的窗口"), {}, 100, &context, [&](QWidget* w) { found = w; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 5000));
    EXPECT_EQ(*found, nullptr);

    QWidget stays;
    stays.setWindowTitle(QStringLiteral("一直在"));
    stays.show();
    std::optional<bool> gone;
    // The window stays shown, so after its timeout UntilGone reports false.
    WindowWait::UntilGone(QStringLiteral("一直在"), {}, 100, &context, [&](bool g) { gone = g; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.has_value(); }, 5000));
    EXPECT_FALSE(*gone);

    std::optional<QWidget*> empty;
    // With both title and class empty, ForWindow returns nullptr at once, still calls back with
    // nullptr, and shows a notice box that is found below by the object name "NoticeBox".
    EXPECT_EQ(WindowWait::ForWindow({}, {}, 100, &context, [&](QWidget* w) { empty = w; }), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return empty.has_value(); }, 5000));
    EXPECT_EQ(*empty, nullptr);
    auto* notice = qobject_cast<QMessageBox*>(WindowWait::FindTopLevel({}, QStringLiteral("NoticeBox")));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("这位大哥，窗口标题和窗口类名都是空的,你要等待哪个啊?"));
    notice->close();

    bool called = false; // a wait whose context is gone never calls back
    {
        QObject shortLived;
        WindowWait::ForWindow(QStringLiteral("不存在的窗口"), {}, 50, &shortLived, [&](QWidget*) { called = true; });
    }
    // 150 ms is three times the 50 ms timeout, enough for the wait's timer to have fired had it
    // outlived `shortLived`.
    QTest::qWait(150);
    EXPECT_FALSE(called);
}

TEST_F(AppTest, EndOfSessionSignalSavesSettingsAndQuits)
{
    auto window = NewMainWindow();
    ASSERT_FALSE(TypeIntoAKeptBox(*window, QStringLiteral("typed-before-sigterm")).isEmpty());
    TerminationWatcher watcher;
    // Checked first because raise below sends SIGTERM to this very test process.
    ASSERT_TRUE(watcher.isActive());
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, window.get(), &MainWindow::Shutdown);
    QSignalSpy quit(window.get(), &MainWindow::quitRequested);
    // The signal becomes terminationRequested, which runs Shutdown; the test then expects exactly
    // one quitRequested and the typed text in the settings file.
    std::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quit.count() == 1; }, 5000));
    EXPECT_TRUE(SettingsFileHolds("typed-before-sigterm")); // what was typed is in the file, not just a file
}

TEST_F(AppTest, AnnouncementFillsTheBoxAndAFailureLeavesItEmpty)
{
    PlatformSim sim;
    ASSERT_TRUE(sim.Start());
    struct Case {
        std::string host;
        bool expectText;
    };
    // The second host is a path the simulator does not serve, so the download fails.
    const Case cases[] = {{sim.BaseUrl(), true}, {sim.BaseUrl() + "/no-such-folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        ASSERT_TRUE(Hosts::Override("announcement", c.host));
        m_context.loadAnnouncement = true;
        // A new MainWindow is built for each case, so each one starts its own announcement load
        // against the host set above.
        MainWindow window(m_context);
        QSignalSpy finished(window.startPage(), &StartPage::announcementFinished);
        ASSERT_TRUE(finished.wait(10000));
        // The signal's first argument reports success; after a failure the box must stay empty and
        // show no error text.
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.expectText);
        const QString text = window.startPage()->announcementBox()->toPlainText();
        EXPECT_EQ(text.contains(QStringLiteral("商鹊")), c.expectText) << text.toStdString();
        EXPECT_EQ(text.isEmpty(), !c.expectText);
    }
}

} // namespace shangque::test

namespace shangque::test {

// Secondary windows open centred on the main window and wholly on the screen, however the main window
// stands (the captcha window, "代理设置" and the category history opened in the screen's corner, cut off).
TEST(WindowPlacementTest, CentresOnTheMainWindowAndKeepsOnScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        const char* name;
        QRect frame, anchor, expected;
    } cases[] = {
        { "centred", { 0, 0, 400, 300 }, { 100, 100, 1000, 700 }, { 400, 300, 400, 300 } },
        { "main window at the bottom right", { 0, 0, 600, 400 }, { 1200, 800, 981, 678 }, { 1000, 600, 600, 400 } },
        { "main window off the top left", { 0, 0, 600, 400 }, { -700, -500, 981, 678 }, { 0, 0, 600, 400 } },
        { "larger than the screen", { 0, 0, 2000, 1200 }, { 100, 100, 981, 678 }, { 0, 0, 1600, 1000 } },
    };
    // Worked cases on the 1600×1000 screen: an anchor of (100,100,1000,700) has its centre at
    // (600,450), so a 400×300 frame goes to (400,300); an anchor at (1200,800,981,678) has its
    // centre at (1690,1139), which puts a 600×400 frame at (1390,939), and that is pulled back to
    // (1000,600); a frame larger than the screen is cut down to the full screen at (0,0).
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::Place(c.frame, c.anchor, screen), c.expected) << c.name;
}

TEST_F(AppTest, SecondaryWindowsOpenOverTheMainWindow)
{
    auto window = NewMainWindow();
    window->show();
    // Qt::Window turns the child into its own top-level window, parented to the main window that
    // it is placed over.
    QWidget secondary(window.get(), Qt::Window);
    secondary.resize(300, 200);
    secondary.show();
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(secondary.frameGeometry())) << secondary.frameGeometry().x();
    const QPoint offset = secondary.frameGeometry().center() - window->frameGeometry().center();
    // Centring is only checked when the main window fits the available area, since otherwise
    // keeping the secondary window on screen moves it off centre.
    if (area.contains(window->frameGeometry())) {
        EXPECT_LE(offset.manhattanLength(), 4);
    }
    // a window the merchant moved afterwards stays where it was put
    secondary.hide();
    // The secondary window is moved while hidden and then shown again; it has to keep the position
    // it was given rather than be centred again.
    secondary.move(area.topLeft());
    secondary.show();
    EXPECT_EQ(secondary.pos(), area.topLeft());
}

} // namespace shangque::test

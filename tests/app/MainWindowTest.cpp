/*
 * Checks the main window through AppTest's NewMainWindow: its caption, geometry, tabs and status
 * bar, the rank grids fitting at the default size, the start page, the tray menu, and minimising
 * and restoring through the tray. It also checks closing, which saves the typed boxes, asks first
 * while a watcher runs, and emits quitRequested, and the promotion tab's limit-raising button.
 * TrayOverride fixes whether a tray exists for one scope, so each loop pass or test sees the
 * availability it sets. Every test builds its own window.
 */
#include "AppTestFixture.h"
#include "CategoryRankPageFixture.h"
#include "backend/LimitRaiserWindow.h"
#include "backend/PromotionPage.h"
#include "monitor/GroupOrderPage.h"
#include "frame/StartPage.h"
#include "web/LoginStrip.h"
#include "frame/TrayIcon.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWebEngineView>

namespace shangque::test {

namespace {

// Hosts a test sets to a value of its own are put back by the fixture.
struct TrayOverride {
    // Sets the tray availability for the object's lifetime. The destructor clears the override
    // with std::nullopt, also at the end of each loop pass.
    explicit TrayOverride(bool available) { TrayIcon::SetAvailableForTesting(available); }
    ~TrayOverride() { TrayIcon::SetAvailableForTesting(std::nullopt); }
};

} // namespace

TEST_F(AppTest, MainWindowHasCaptionTabsAndStatusBar)
{
    auto window = NewMainWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("商鹊-禾木工坊 拼多多商家必备优化软件"));
    // The window opens at (50, 50) with a size of 981 by 678.
    EXPECT_EQ(window->pos(), QPoint(50, 50));
    EXPECT_EQ(window->size(), QSize(981, 678));

    const QStringList expected = {"数据化选词", "搜索下拉框选词", "开团提醒", "关键词排名", "类目排名", "活动排名",
                                  "订单管理 一键空包", "物流监控", "新退款提醒", "对手监控", "类目查询",
                                  "直通车管理", "店铺数据"};
    QTabWidget* tabs = window->tabs();
    // There are 14 tabs, but only the first 13 have a named text here. The 14th, at index 13, is
    // the start page and is current when the window opens.
    ASSERT_EQ(tabs->count(), 14);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(tabs->tabText(i), expected[i]) << "tab " << i;
    EXPECT_EQ(tabs->widget(13), window->startPage());
    EXPECT_EQ(tabs->currentIndex(), 13);

    // Tab index 10 holds nothing but a single placeholder label.
    auto labels = tabs->widget(10)->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("紧急开发中..."));

    EXPECT_EQ(window->versionText(), QStringLiteral("5.0"));
    // SetShopName and shopName round-trip through the status bar's shop field.
    window->SetShopName(QStringLiteral("禾木旗舰店"));
    EXPECT_EQ(window->shopName(), QStringLiteral("禾木旗舰店"));
    // NewMainWindow registers the window in the shared context.
    EXPECT_EQ(m_context.mainWindow, window.get());
}

// At the window's default size the rank columns are in view without scrolling sideways: the title column
// gives up its room first.
TEST_F(AppTest, RankColumnsAreInViewAtTheDefaultWindowSize)
{
    auto window = NewMainWindow();
    // The window is shown so the views get real viewport widths for the column checks.
    window->show();
    const struct {
        int tab;
        const char* grid;
    } tabs[] = {{3, "超级列表框2关键词排名"}, {4, "高级表格2类目排名2排名"}, {5, "高级表格2活动排名2排名"}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.grid);
        window->tabs()->setCurrentIndex(t.tab);
        // Processing events after switching tabs lets the tab's layout and header resizing run
        // before the measurements.
        QApplication::processEvents();
        auto* view = window->tabs()->widget(t.tab)->findChild<QAbstractItemView*>(QString::fromUtf8(t.grid));
        ASSERT_NE(view, nullptr);
        QHeaderView* header = nullptr;
        // A grid may be a tree or a table, and the horizontal header is taken from whichever it
        // is.
        if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        else if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        ASSERT_NE(header, nullptr);
        const int last = header->count() - 1;
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
        // No sideways scrolling and a last column that ends inside the viewport together mean
        // every column is in view.
        EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last), view->viewport()->width());
        // Section 3 is the title column, which gives up width first but must keep at least 80 px.
        EXPECT_GE(header->sectionSize(3), 80); // the title keeps a useful width
    }
}

TEST_F(AppTest, StartPageHasAnnouncementBoxAndStatisticsViewOnlyWithHost)
{
    auto window = NewMainWindow();
    StartPage* page = window->startPage();
    auto* box = page->findChild<QPlainTextEdit*>(QStringLiteral("编辑框3公告"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(page->webSiteButton()->text(), QStringLiteral("拼多多网页版"));
    // With the default empty statistics host, the start page builds no statistics view.
    EXPECT_EQ(page->statisticsView(), nullptr); // the statistics host is empty by default

    ASSERT_TRUE(Hosts::Override("statistics", "http://127.0.0.1:9"));
    // A new StartPage built after the host override gets the view; the window's page was built
    // before the override.
    StartPage counted(m_context);
    ASSERT_NE(counted.statisticsView(), nullptr);
    EXPECT_EQ(counted.statisticsView()->objectName(), QStringLiteral("互联网浏览器1统计人数"));
    EXPECT_EQ(counted.statisticsView()->size(), QSize(56, 40));
}

TEST_F(AppTest, TrayMenuOffersShowHideClose)
{
    auto window = NewMainWindow();
    QStringList texts;
    // The action texts are collected in menu order, so the order is checked too.
    for (QAction* action : window->tray()->menu()->actions())
        texts.append(action->text());
    EXPECT_EQ(texts, (QStringList{"显示", "隐藏", "关闭"}));
    EXPECT_EQ(window->tray()->icon()->toolTip(), QStringLiteral("商鹊-禾木工坊"));
}

// The icon is always asked to show (a notification area may appear later); minimising hides the window
// only while the icon can bring it back, so a minimise never leaves neither window nor icon.
TEST_F(AppTest, MinimiseHidesOnlyWhenTheTrayIconCanBringTheWindowBack)
{
    // Each case sets whether a notification area exists and whether the icon is shown, and says
    // whether minimising should hide the window.
    struct Case {
        const char* name;
        bool trayExists;
        bool iconShown;
        bool hides;
    } cases[] = {
        {"no notification area", false, true, false},
        {"notification area, icon shown", true, true, true},
        {"notification area, icon not shown", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrayOverride tray(c.trayExists);
        auto window = NewMainWindow();
        EXPECT_TRUE(window->tray()->icon()->isVisible()); // asked to show even without a tray at start
        // The icon's visibility is set after construction, since the window always asks the icon
        // to show itself at start.
        window->tray()->icon()->setVisible(c.iconShown);
        window->show();
        window->showMinimized();
        // qWait gives the minimise handling 20 ms to run before visibility is checked.
        QTest::qWait(20);
        EXPECT_EQ(window->isVisible(), !c.hides);
    }
}

TEST_F(AppTest, ShowFromTrayRestoresCentresAndDoesNotStayOnTop)
{
    TrayOverride tray(true);
    auto window = NewMainWindow();
    window->show();
    window->showMinimized();
    QTest::qWait(20);
    // With a tray, minimising hides the window but leaves it in the minimised state.
    ASSERT_FALSE(window->isVisible()); // minimised into the tray
    EXPECT_TRUE(window->isMinimized());

    window->tray()->showAction()->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QPoint screenCentre = window->screen()->availableGeometry().center();
    // The frame centre may differ from the screen centre by 2 px in Manhattan distance, to allow
    // for rounding.
    EXPECT_LE((window->frameGeometry().center() - screenCentre).manhattanLength(), 2);

    window->tray()->hideAction()->trigger();
    EXPECT_FALSE(window->isVisible());
    window->tray()->showAction()->trigger();
    EXPECT_TRUE(window->isVisible());

    // A left click toggles: visible -> hidden -> visible again.
    emit window->tray()->toggleRequested();
    EXPECT_FALSE(window->isVisible());
    emit window->tray()->toggleRequested();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AppTest, CloseFromTrayAndCloseBoxSaveThenAskToQuit)
{
    for (bool fromTray : {true, false}) {
        SCOPED_TRACE(fromTray ? "tray 关闭" : "close box");
        // The data folder is removed in each pass, so a file saved in the previous pass cannot
        // satisfy the check.
        std::filesystem::remove_all(m_dir.path() / "data");
        auto window = NewMainWindow();
        window->show();
        const std::string marker = fromTray ? "typed-before-tray-close" : "typed-before-close-box";
        // A non-empty return shows a kept box was found and typed into.
        ASSERT_FALSE(TypeIntoAKeptBox(*window, QString::fromStdString(marker)).isEmpty());
        // Nothing is written while typing; only closing saves.
        EXPECT_FALSE(SettingsFileHolds(marker));
        QSignalSpy quit(window.get(), &MainWindow::quitRequested);
        if (fromTray)
            window->tray()->closeAction()->trigger();
        else
            window->close();
        // The tray close action and the close box both emit quitRequested exactly once.
        EXPECT_EQ(quit.count(), 1);
        EXPECT_TRUE(SettingsFileHolds(marker)); // what was typed is in the file, not just a file
    }
}

// Closing the window while a watcher runs asks first; with a tray the window can go there and keep
// watching, without one only "退出" and "取消" are offered.
TEST_F(AppTest, ClosingWhileAWatcherRunsAsksFirst)
{
    for (bool tray : {false, true}) {
        SCOPED_TRACE(tray ? "with a tray" : "without a tray");
        TrayOverride override(tray);
        auto window = NewMainWindow();
        window->show();
        QSignalSpy quit(window.get(), &MainWindow::quitRequested);
        QStringList questions;
        QList<bool> offeredTray;
        MainWindow::CloseChoice answer = MainWindow::CloseChoice::Cancel;
        // The chooser replaces the question dialog. It records the text and whether the tray was
        // offered, and returns answer by reference, so changes later in the loop take effect.
        window->SetCloseChooser([&](const QString& text, bool canMinimise) {
            questions << text;
            offeredTray << canMinimise;
            return answer;
        });

        window->close(); // nothing runs: closes without a word
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_EQ(quit.count(), 1);

        // A second window is used because the first has already been closed.
        auto fresh = NewMainWindow();
        fresh->show();
        QSignalSpy freshQuit(fresh.get(), &MainWindow::quitRequested);
        fresh->SetCloseChooser([&](const QString& text, bool canMinimise) {
            questions << text;
            offeredTray << canMinimise;
            return answer;
        });
        // Starting the group-order page's timer is enough for RunningWork to list that watcher.
        fresh->findChild<GroupOrderPage*>()->timer()->start(10 * 60000); // the group-order watcher runs
        EXPECT_EQ(fresh->RunningWork(), QStringList { QStringLiteral("开团提醒") });
        fresh->close();
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].startsWith(QStringLiteral("监控正在运行，关闭后将停止。")));
        EXPECT_TRUE(questions[0].contains(QStringLiteral("开团提醒")));
        // Going to the tray is offered only in the case with a tray.
        EXPECT_EQ(offeredTray[0], tray);
        // The default answer, Cancel, keeps the window open without a quit request.
        EXPECT_TRUE(fresh->isVisible()); // cancelled
        EXPECT_EQ(freshQuit.count(), 0);
        if (tray) {
            answer = MainWindow::CloseChoice::MinimiseToTray;
            fresh->close();
            EXPECT_FALSE(fresh->isVisible());
            EXPECT_EQ(freshQuit.count(), 0);
            // Going to the tray hides the window, does not request a quit, and leaves the
            // watcher's timer running.
            EXPECT_TRUE(fresh->findChild<GroupOrderPage*>()->timer()->isActive()); // still watching
        }
        answer = MainWindow::CloseChoice::Quit;
        fresh->show();
        // The window is shown again before closing, and choosing Quit then emits quitRequested
        // once.
        fresh->close();
        EXPECT_EQ(freshQuit.count(), 1);
    }
}

} // namespace shangque::test

namespace shangque::test {

// The promotion tab's automatic-limit button opens the one limit-raising window when logged in, and reads
// "正在运行" while that window runs.
TEST_F(AppTest, AutomaticLimitButtonOpensTheLimitRaisingWindow)
{
    auto window = NewMainWindow();
    // The promotion page is at tab index 11.
    auto* promotion = qobject_cast<PromotionPage*>(window->tabs()->widget(11));
    ASSERT_NE(promotion, nullptr);
    auto* button = promotion->findChild<QPushButton*>(QStringLiteral("按钮2直通车管理2计划自动加价"));
    ASSERT_NE(button, nullptr);

    // The message sink discards the page's messages, so no box opens during the test.
    promotion->SetMessageSink([](const QString&) {});
    // Setting the labels to the success text marks the session as logged in, which the page's
    // login strip picks up asynchronously.
    m_context.session->SetLabels("登录成功");
    ASSERT_TRUE(WaitUntil([&] { return promotion->loginStrip()->LoggedIn(); }));
    button->click();
    // Existing gives the one limit-raising window; the second click must return the same window.
    LimitRaiserWindow* raiser = LimitRaiserWindow::Existing();
    ASSERT_NE(raiser, nullptr);
    EXPECT_TRUE(raiser->isVisible());
    button->click();
    EXPECT_EQ(LimitRaiserWindow::Existing(), raiser);

    // runningChanged is emitted directly, so the button text follows it without a real run.
    emit raiser->runningChanged(true);
    EXPECT_EQ(button->text(), QStringLiteral("正在运行"));
    emit raiser->runningChanged(false);
    EXPECT_EQ(button->text(), QStringLiteral("计划自动加价"));
    // Logging out keeps this login from carrying over into later tests.
    m_context.session->Logout();
}

} // namespace shangque::test

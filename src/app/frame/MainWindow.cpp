/*
 * Builds the main window: the status bar labels, the saved proxy, the tab pages, the tray icon
 * wiring, window placement and restored settings. It then starts the announcement and the
 * kept-login restore. The constructor registers the window in AppContext::mainWindow, and the
 * destructor clears that only if it still points here. closeEvent asks through AskBeforeClosing
 * when RunningWork finds anything active. Both the close box and the tray's close end in Shutdown,
 * which saves once and emits quitRequested after pending keychain writes.
 */
#include "frame/MainWindow.h"

#include "backend/HotWordPage.h"
#include "backend/LimitRaiserWindow.h"
#include "backend/OrderPage.h"
#include "backend/ParcelPage.h"
#include "backend/PromotionPage.h"
#include "backend/ShopDataPage.h"
#include "frame/AppContext.h"
#include "frame/LoginLabels.h"
#include "frame/ProxyDialog.h"
#include "frame/SettingsBinding.h"
#include "frame/StartPage.h"
#include "frame/TrayIcon.h"
#include "frame/WindowPlacement.h"
#include "web/LoginWindow.h"
#include "web/PasswordKeychain.h"
#include "monitor/CompetitorPage.h"
#include "monitor/GroupOrderPage.h"
#include "monitor/RefundPage.h"
#include "ranking/ActivityRankPage.h"
#include "ranking/CategoryRankPage.h"
#include "ranking/KeywordRankPage.h"
#include "ranking/SuggestionPage.h"
#include "ranking/TimedQuery.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace shangque {

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_tabs(new QTabWidget(this))
{
    // Set before the pages and LoginLabels are created, since LoginLabels parents its boxes and
    // login window to context.mainWindow.
    m_context.mainWindow = this;
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("商鹊-禾木工坊 拼多多商家必备优化软件"));
    setWindowIcon(TrayIcon::AppIcon());
    move(50, 50);
    resize(981, 678);
    setCentralWidget(m_tabs);

    m_version = new QLabel(QStringLiteral("5.0"), this);
    m_version->setObjectName(QStringLiteral("标签1软件版本"));
    m_shopName = new QLabel(this);
    m_shopName->setObjectName(QStringLiteral("标签1登录店铺"));
    m_shopName->setMinimumWidth(160);
    statusBar()->addWidget(new QLabel(QStringLiteral("软件版本："), this));
    statusBar()->addWidget(m_version);
    statusBar()->addWidget(new QLabel(QStringLiteral("登录店铺："), this));
    statusBar()->addWidget(m_shopName, 1);

    ProxyDialog::ApplySaved(m_context, this); // before the pages' first requests
    AddPages();

    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::showRequested, this, &MainWindow::ShowCentred);
    connect(m_tray, &TrayIcon::hideRequested, this, &QWidget::hide);
    connect(m_tray, &TrayIcon::toggleRequested, this, &MainWindow::ToggleVisible);
    connect(m_tray, &TrayIcon::closeRequested, this, &MainWindow::Shutdown);

    // every secondary window opens centred on this one, wholly on the screen
    WindowPlacement::Install(this);

    // kStartPageIndex (13) must match the StartPage's position; AddPages adds it fourteenth and
    // last.
    m_tabs->setCurrentIndex(kStartPageIndex);
    SettingsBinding::RestoreWindow(this, true, m_context.settingsPath);
    m_startPage->StartAnnouncement();
    // the merchant login of the last run, when the backend still knows it
    LoginLabels::Of(m_context).RestoreKeptLogin();
}

MainWindow::~MainWindow()
{
    // Cleared only when it still points here, so a newer window registered in the context stays
    // set.
    if (m_context.mainWindow == this)
        m_context.mainWindow = nullptr;
}

void MainWindow::AddPages()
{
    auto* categoryQuery = new QWidget;
    auto* underConstruction = new QLabel(QStringLiteral("紧急开发中..."), categoryQuery);
    underConstruction->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(categoryQuery))->addWidget(underConstruction);

    // Created first so m_startPage is set at once, but added as the last tab, which gives it index
    // kStartPageIndex.
    m_startPage = new StartPage(m_context);
    m_tabs->addTab(new HotWordPage(m_context), QStringLiteral("数据化选词"));
    m_tabs->addTab(new SuggestionPage(m_context), QStringLiteral("搜索下拉框选词"));
    m_tabs->addTab(new GroupOrderPage(m_context), QStringLiteral("开团提醒"));
    m_tabs->addTab(new KeywordRankPage(m_context), QStringLiteral("关键词排名"));
    m_tabs->addTab(new CategoryRankPage(m_context), QStringLiteral("类目排名"));
    m_tabs->addTab(new ActivityRankPage(m_context), QStringLiteral("活动排名"));
    m_tabs->addTab(new OrderPage(m_context), QStringLiteral("订单管理 一键空包"));
    m_tabs->addTab(new ParcelPage(m_context), QStringLiteral("物流监控"));
    m_tabs->addTab(new RefundPage(m_context), QStringLiteral("新退款提醒"));
    m_tabs->addTab(new CompetitorPage(m_context), QStringLiteral("对手监控"));
    m_tabs->addTab(categoryQuery, QStringLiteral("类目查询"));
    auto* promotion = new PromotionPage(m_context);
    // The automatic-limit button opens the one limit-raising window; while it runs, the button says so.
    connect(promotion, &PromotionPage::limitRaiserRequested, this, [this, promotion] {
        LimitRaiserWindow* window = LimitRaiserWindow::Open(m_context, this);
        connect(window, &LimitRaiserWindow::runningChanged, promotion, &PromotionPage::SetLimitRaiserRunning,
                Qt::UniqueConnection);
    });
    m_tabs->addTab(promotion, QStringLiteral("直通车管理"));
    m_tabs->addTab(new ShopDataPage(m_context), QStringLiteral("店铺数据"));
    m_tabs->addTab(m_startPage, QStringLiteral("首页"));
}

void MainWindow::SetShopName(const QString& name)
{
    m_shopName->setText(name);
}

QString MainWindow::shopName() const
{
    return m_shopName->text();
}

QString MainWindow::versionText() const
{
    return m_version->text();
}

bool MainWindow::SaveSettings()
{
    return SettingsBinding::SaveWindow(this, true, {}, m_context.settingsPath);
}

void MainWindow::Shutdown()
{
    // The save happens only once, even when Shutdown runs again (for example, the close box after
    // the tray's close). The quit request is sent on every call.
    if (!m_shutDown) {
        m_shutDown = true;
        SaveSettings();
        for (LoginWindow* login : findChildren<LoginWindow*>()) // open at exit: its boxes are kept too
            login->SaveBoxes();
    }
    // the secret store answers asynchronously: quit once it has taken the password (or after a limit)
    PasswordKeychain::AfterPendingWrites(this, [this] { emit quitRequested(); });
}

void MainWindow::ShowCentred()
{
    // Clears the minimised, maximised and full-screen bits and keeps any other state bits.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (QScreen* here = screen()) {
        QRect frame = frameGeometry();
        // Centres the frame, title bar included, on the screen's available area, which leaves out
        // taskbars and docks.
        frame.moveCenter(here->availableGeometry().center());
        move(frame.topLeft());
    }
    // In front of the other windows: on top for a moment, then an ordinary window again.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing a window flag hides a visible widget, so show() is needed after each setWindowFlag
    // call.
    show();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
    raise();
    activateWindow();
}

void MainWindow::ToggleVisible()
{
    // A minimised window counts as not shown, so a tray click restores it instead of hiding it.
    if (isVisible() && !isMinimized())
        hide();
    else
        ShowCentred();
}

QStringList MainWindow::RunningWork() const
{
    QStringList running;
    // A tab is busy when any of its checks hits: a waiting TimedQuery, an active long timer, or
    // the watcher state of the refund, group order or competitor page. For example, an active
    // timer of 60000 ms counts and one of 59999 ms does not.
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget* page = m_tabs->widget(i);
        bool busy = false;
        for (const TimedQuery* timed : page->findChildren<TimedQuery*>())
            busy = busy || timed->IsWaiting();
        // the watchers' passes and the promotion page's rank refresh run on timers of a minute or more
        for (const QTimer* timer : page->findChildren<QTimer*>())
            busy = busy || (timer->isActive() && timer->interval() >= 60000);
        if (const auto* refunds = qobject_cast<const RefundPage*>(page))
            busy = busy || refunds->IsWatching();
        if (const auto* groupOrders = qobject_cast<const GroupOrderPage*>(page))
            busy = busy || groupOrders->timer()->isActive();
        if (const auto* competitors = qobject_cast<const CompetitorPage*>(page))
            busy = busy || competitors->refreshTimer()->isActive();
        if (busy)
            running << m_tabs->tabText(i);
    }
    // Limit-raising windows are children of this window, not of a tab, so they are checked apart
    // and listed once however many are running.
    for (const LimitRaiserWindow* raiser : findChildren<LimitRaiserWindow*>()) {
        if (raiser->Running()) {
            running << QStringLiteral("计划自动加价");
            break;
        }
    }
    return running;
}

MainWindow::CloseChoice MainWindow::AskBeforeClosing(const QStringList& running)
{
    // Minimising is offered only when the tray can hold the window; otherwise the box shows just
    // quit and cancel.
    const bool canMinimise = m_tray && m_tray->HoldsWindow();
    const QString text = QString::fromUtf8(kCloseQuestion) + QStringLiteral("\n正在运行：")
                         + running.join(QStringLiteral("、"));
    // A chooser set through SetCloseChooser replaces the message box entirely and gets the same
    // text.
    if (m_closeChooser)
        return m_closeChooser(text, canMinimise);
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::NoButton, this);
    QPushButton* minimise = canMinimise ? box.addButton(QStringLiteral("最小化到托盘"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* quit = box.addButton(QStringLiteral("退出"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // The default is minimise when offered, else cancel. Escape and the title-bar close both
    // return the escape button, so they count as cancel.
    box.setDefaultButton(minimise ? minimise : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (minimise && box.clickedButton() == minimise)
        return CloseChoice::MinimiseToTray;
    return box.clickedButton() == quit ? CloseChoice::Quit : CloseChoice::Cancel;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Once Shutdown has run, later close events skip the question and close at once.
    if (!m_shutDown) {
        const QStringList running = RunningWork();
        if (!running.isEmpty()) {
            switch (AskBeforeClosing(running)) {
            case CloseChoice::MinimiseToTray:
                event->ignore();
                hide(); // the watchers go on; the tray icon brings the window back
                return;
            case CloseChoice::Cancel:
                event->ignore();
                return;
            case CloseChoice::Quit:
                break;
            }
        }
    }
    Shutdown();
    event->accept();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray && m_tray->HoldsWindow()) {
        // Only the tray icon is left; hiding from inside the state change is left to the event loop.
        QTimer::singleShot(0, this, [this] {
            // Checked again when the deferred call runs, since the window may have been restored
            // in between.
            if (isMinimized() && m_tray->HoldsWindow())
                hide();
        });
    }
}

} // namespace shangque

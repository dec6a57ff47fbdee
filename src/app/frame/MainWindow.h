#pragma once
// The main window: caption "商鹊-禾木工坊 拼多多商家必备优化软件", 14 tab pages (the StartPage last and
// selected at start), a status bar with the version and the logged-in shop, and the tray icon.
// Typed settings are restored when it is created and saved by Shutdown(), which the close box, the tray's
// "关闭" and the end-of-session signals all run; Shutdown then emits quitRequested (main() quits on it).
// Minimising hides the window when the tray icon can bring it back; a left click on the tray icon toggles it.
// Closing the window while a watcher or a timed lookup runs asks first ("监控正在运行，关闭后将停止。"):
// minimise to the tray (only when there is a tray), quit, or cancel.
//
//   AppContext context;
//   MainWindow window(context);
//   QObject::connect(&window, &MainWindow::quitRequested, &app, &QApplication::quit);
//   window.show();
#include <QMainWindow>
#include <QStringList>

#include <functional>

class QLabel;
class QTabWidget;

namespace shangque {

struct AppContext;
class StartPage;
class TrayIcon;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kStartPageIndex = 13;

    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    QTabWidget* tabs() const { return m_tabs; }
    StartPage* startPage() const { return m_startPage; }
    TrayIcon* tray() const { return m_tray; }

    // The shop name in the status bar ("" when logged out).
    void SetShopName(const QString& name);
    QString shopName() const;
    QString versionText() const;

    // Saves the settings of every edit and combo box. False when the file could not be written.
    bool SaveSettings();
    // Save (once), then ask to quit.
    void Shutdown();

    // What runs on a timer right now (watchers, timed lookups), by the names of their tabs; empty when
    // nothing does.
    QStringList RunningWork() const;

    enum class CloseChoice { MinimiseToTray, Quit, Cancel };
    static constexpr const char* kCloseQuestion = "监控正在运行，关闭后将停止。";
    // The close question: its text and whether the tray can take the window. By default a message box.
    using CloseChooser = std::function<CloseChoice(const QString& text, bool canMinimise)>;
    void SetCloseChooser(CloseChooser chooser) { m_closeChooser = std::move(chooser); }

    // Shows the window restored and centred on its screen and brings it to the front.
    void ShowCentred();
    // Visible: hide; hidden: ShowCentred.
    void ToggleVisible();

signals:
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AddPages();
    CloseChoice AskBeforeClosing(const QStringList& running);

    AppContext& m_context;
    QTabWidget* m_tabs;
    StartPage* m_startPage = nullptr;
    TrayIcon* m_tray = nullptr;
    QLabel* m_version;
    QLabel* m_shopName;
    bool m_shutDown = false;
    CloseChooser m_closeChooser;
};

} // namespace shangque

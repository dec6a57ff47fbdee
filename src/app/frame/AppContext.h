#pragma once
// The process-wide objects of the desktop program, created in main() before the main window and alive
// until exit. Every tab page receives it in its constructor. Features add the objects they share here
// (the merchant login, the chart document, database handles, ...). Hosts, the proxy and the data folder
// are process-wide in the core already (Hosts, ProxySettings, DataFolder).
#include "ranking/KeywordFinderLock.h"
#include "web/PlatformSession.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace shangque {

class MainWindow;
class LoginLabels;
class KeywordHistory;
class AppNotifier;

struct AppContext {
    // Set by MainWindow when it is created; the status bar's shop name and the owner of secondary windows.
    QPointer<MainWindow> mainWindow;
    // Where the settings file lives; empty: SettingsFile::DefaultPath().
    QString settingsPath;
    // Fetch the announcement at start (tests switch it off).
    bool loadAnnouncement = true;
    // The merchant login of the process (cookie text, shop, logged in) and its window side: the login-state
    // labels, the heartbeat timer and the login window. Use LoginLabels::Of(context), which creates it.
    std::shared_ptr<PlatformSession> session = std::make_shared<PlatformSession>();
    std::shared_ptr<LoginLabels> login;
    // The keyword rank history ("Keywords.mdb"): created and opened by the keyword rank tab when it is built,
    // shared with its history window and the promotion page.
    std::shared_ptr<KeywordHistory> keywordHistory;
    // KeywordLookupBusy, PromotedLookupBusy and KeywordFinderLock: shared by the keyword rank tab and the
    // promotion page's rank checks, so the two never look up at once.
    std::shared_ptr<KeywordFinderGate> keywordFinderGate = std::make_shared<KeywordFinderGate>();
    // The alerts that leave the program (desktop message, group robots, webhook): AppNotifier::Of(context).
    std::shared_ptr<AppNotifier> notifier;
};

} // namespace shangque

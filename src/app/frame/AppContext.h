#pragma once
// The process-wide objects of the desktop program, created in main() before the main window and alive
// until exit. Every tab page receives it in its constructor. Features add the objects they share here
// (the merchant login, the chart document, database handles, ...). Hosts, the proxy and the data folder
// are process-wide in the core already (Hosts, ProxySettings, DataFolder).
#include <QPointer>
#include <QString>

namespace shangque {

class MainWindow;

struct AppContext {
    // Set by MainWindow when it is created; the status bar's shop name and the owner of secondary windows.
    QPointer<MainWindow> mainWindow;
    // Where the settings file lives; empty: SettingsFile::DefaultPath().
    QString settingsPath;
    // Fetch the announcement at start (tests switch it off).
    bool loadAnnouncement = true;
};

} // namespace shangque

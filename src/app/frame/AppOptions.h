#pragma once
// The command line of the desktop program:
//   shangque [--data-dir DIR] [--host KEY=URL]... [--screenshot FILE] [--startup-time]
// --data-dir moves every data file to DIR; --host sets a host for this run only (KEY one of Hosts::Keys(),
// URL empty or http/https); --screenshot saves a picture of the main window to FILE shortly after start
// and ends the program (for checking the look without a screen); --startup-time writes "shown", the
// milliseconds since main() began and the process's CPU milliseconds so far to standard output once the
// main window has been painted, and ends the program (for measuring how soon the window appears).
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace shangque {

struct AppOptions {
    QString dataDir;
    std::vector<std::pair<QString, QString>> hosts;
    QString screenshot;
    bool startupTime = false;

    // args as QCoreApplication::arguments() gives them (program name first). False with a one-line error.
    static bool Parse(const QStringList& args, AppOptions& options, QString& error);

    // Moves the data folder, reads the configured hosts from the settings file, then applies the --host
    // values. Call once, before the main window is created.
    void Apply() const;
};

// Reads section "hosts" of the settings file into Hosts (unknown keys and bad values are skipped) and
// writes the keys the file lacks with their defaults.
void LoadHostsFromSettings(const QString& settingsPath = {});

} // namespace shangque

// Entry of the desktop program: options, look, the process-wide objects, the main window, the loop.
#include "frame/AppContext.h"
#include "frame/AppLook.h"
#include "frame/AppOptions.h"
#include "frame/BackgroundTask.h"
#include "frame/MainWindow.h"
#include "frame/TerminationWatcher.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace shangque;

int main(int argc, char** argv)
{
    // The web engine refuses to run as root with its sandbox on; only then is it switched off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("shangque"));
    QApplication::setApplicationVersion(QStringLiteral("5.0"));
    // The window may sit in the tray while a secondary window closes: the program ends only through
    // MainWindow::Shutdown, which saves the settings first.
    QApplication::setQuitOnLastWindowClosed(false);

    AppOptions options;
    QString error;
    if (!AppOptions::Parse(QApplication::arguments(), options, error)) {
        std::fprintf(stderr, "shangque: %s\n", qPrintable(error));
        return 2;
    }
    options.Apply();
    ApplyAppLook(app);

    AppContext context;
    auto* window = new MainWindow(context);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(window, &MainWindow::quitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    auto* termination = new TerminationWatcher(&app);
    QObject::connect(termination, &TerminationWatcher::terminationRequested, window, &MainWindow::Shutdown);
    window->show();

    if (!options.screenshot.isEmpty()) {
        QTimer::singleShot(1500, window, [window, &options, &app] {
            const bool saved = window->grab().save(options.screenshot);
            if (!saved)
                std::fprintf(stderr, "shangque: cannot write %s\n", qPrintable(options.screenshot));
            app.exit(saved ? 0 : 1);
        });
    }

    const int code = app.exec();
    delete window; // stops the pages' jobs and waits for them (their requests abort at once)
    if (!FinishBackgroundWork(2000)) {
        // A pool work is still busy; the settings are saved, so it simply ends with the process.
        std::fflush(nullptr);
        ::_exit(code);
    }
    return code;
}

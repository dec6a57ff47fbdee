// Entry of the desktop program: options, look, the process-wide objects, the main window, the loop.
#include "frame/AppContext.h"
#include "frame/AppLook.h"
#include "frame/AppOptions.h"
#include "frame/BackgroundTask.h"
#include "frame/EmptyPasteGuard.h"
#include "frame/MainWindow.h"
#include "frame/TerminationWatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

using namespace shangque;

namespace {

// Calls back once, after the watched widget's first paint has been handled.
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(QWidget* widget, std::function<void()> painted)
        : QObject(widget)
        , m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_painted) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, std::exchange(m_painted, {}));
        }
        return false;
    }

private:
    std::function<void()> m_painted;
};

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The web engine refuses to run as root with its sandbox on; only then is it switched off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("shangque"));
    QApplication::setApplicationVersion(QStringLiteral("5.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("shangque")); // the desktop entry's icon and name
    // The window may sit in the tray while a secondary window closes: the program ends only through
    // MainWindow::Shutdown, which saves the settings first.
    QApplication::setQuitOnLastWindowClosed(false);
    app.installEventFilter(new EmptyPasteGuard(&app));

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
    if (options.startupTime) {
        new FirstPaintProbe(window, [&app, &sinceStart] {
            rusage usage {};
            ::getrusage(RUSAGE_SELF, &usage); // CPU of the whole process since it began, loading included
            const auto ms = [](const timeval& t) { return t.tv_sec * 1000LL + t.tv_usec / 1000; };
            std::printf("shown %lld %lld\n", static_cast<long long>(sinceStart.elapsed()),
                ms(usage.ru_utime) + ms(usage.ru_stime));
            std::fflush(stdout);
            app.exit(0);
        });
    }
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

#pragma once
// Turns the signals that end a desktop session (SIGTERM, SIGHUP) and Ctrl+C (SIGINT) into a Qt signal on the
// UI thread, so the program can save its settings and exit normally. The handler only writes the signal
// number into a socket pair (async-signal-safe); a QSocketNotifier reads it in the event loop.
//
//   auto* watcher = new TerminationWatcher(&app);
//   QObject::connect(watcher, &TerminationWatcher::terminationRequested, window, &MainWindow::Shutdown);
//
// One watcher per process; a second one does nothing.
#include <QObject>

class QSocketNotifier;

namespace shangque {

class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

    bool isActive() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void ReadSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace shangque

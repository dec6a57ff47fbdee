#pragma once
// Waits, without blocking the UI thread and without a nested event loop, until one of this program's own
// visible top-level windows with a given title and/or class appears (WaitForWindow) or is gone
// (WaitWindowGone). The class of a window is its objectName or its metaObject's class name; an empty title
// or class matches any. The check runs at once and then every 50 ms until the time-out.
//
//   WindowWait::ForWindow("登录拼多多", {}, 5000, this, [](QWidget* w) { if (w) ...; });
//   WindowWait::UntilGone({}, "LoginWindow", 0, this, [](bool gone) { ... });
//
// The callback runs once, on the UI thread, later than the call. When `context` is destroyed first the
// wait ends silently. A time-out of 0 or less means 10 000 000 ms.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

namespace shangque {

class WindowWait : public QObject {
    Q_OBJECT
public:
    // Callback gets the window, or nullptr on time-out. Both title and class empty: shows the notice
    // "这位大哥，窗口标题和窗口类名都是空的,你要等待哪个啊?", calls back with nullptr and returns nullptr.
    static WindowWait* ForWindow(const QString& title, const QString& className, int timeoutMs, QObject* context,
                                 std::function<void(QWidget*)> done);
    // Callback gets true when no such window is left, false on time-out.
    static WindowWait* UntilGone(const QString& title, const QString& className, int timeoutMs, QObject* context,
                                 std::function<void(bool)> done);

    // The first visible top-level window of the program matching title and class; nullptr when none.
    static QWidget* FindTopLevel(const QString& title, const QString& className);

    static constexpr int kPollMs = 50;
    static constexpr int kForeverMs = 10'000'000;

    // Ends the wait without calling back.
    void Cancel();

private:
    WindowWait(const QString& title, const QString& className, int timeoutMs, bool untilGone, QObject* context);
    void Check();
    void Finish(QWidget* window, bool gone);

    QString m_title;
    QString m_className;
    qint64 m_timeoutMs;
    bool m_untilGone;
    bool m_finished = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::function<void(QWidget*)> m_onWindow;
    std::function<void(bool)> m_onGone;
};

} // namespace shangque

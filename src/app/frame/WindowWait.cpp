/*
 * Waits by polling the program's own top-level widgets. The constructor starts a clock, connects a
 * repeating timer to Check and queues a first Check for the next event-loop pass, so the result
 * always arrives after the creating call has returned. Check ends the wait as soon as the wanted
 * state is seen, or once the elapsed time reaches the time-out; otherwise it makes sure the poll
 * timer runs. Finish and Cancel both set m_finished, stop the timer and schedule deletion, but
 * only Finish calls back. The wait is a child of `context`, so deleting the context deletes the
 * wait and its timer.
 */
#include "frame/WindowWait.h"

#include "frame/NoticeBox.h"

#include <QApplication>
#include <QWidget>

namespace shangque {

WindowWait::WindowWait(const QString& title, const QString& className, int timeoutMs, bool untilGone,
                       QObject* context)
    : QObject(context), m_title(title), m_className(className), m_timeoutMs(timeoutMs > 0 ? timeoutMs : kForeverMs),
      m_untilGone(untilGone)
{
    m_clock.start();
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowWait::Check);
    // The first check is queued rather than called here, so even a window that is already open is
    // reported only after ForWindow or UntilGone has returned.
    QTimer::singleShot(0, this, &WindowWait::Check);
}

WindowWait* WindowWait::ForWindow(const QString& title, const QString& className, int timeoutMs, QObject* context,
                                  std::function<void(QWidget*)> done)
{
    if (title.isEmpty() && className.isEmpty()) {
        NoticeBox(QStringLiteral("这位大哥，窗口标题和窗口类名都是空的,你要等待哪个啊?"));
        // The nullptr result is queued on the context, or on the application when there is none,
        // so the caller sees the same later-than-the-call order as a real wait.
        if (done)
            QTimer::singleShot(0, context ? context : qApp, [done] { done(nullptr); });
        return nullptr;
    }
    auto* wait = new WindowWait(title, className, timeoutMs, false, context);
    wait->m_onWindow = std::move(done);
    return wait;
}

WindowWait* WindowWait::UntilGone(const QString& title, const QString& className, int timeoutMs, QObject* context,
                                  std::function<void(bool)> done)
{
    auto* wait = new WindowWait(title, className, timeoutMs, true, context);
    wait->m_onGone = std::move(done);
    return wait;
}

QWidget* WindowWait::FindTopLevel(const QString& title, const QString& className)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isWindow() || !widget->isVisible())
            continue;
        if (!title.isEmpty() && widget->windowTitle() != title)
            continue;
        // A non-empty class matches either the objectName or the C++ class name, so "LoginWindow"
        // finds a window named that way or one of that class.
        if (!className.isEmpty() && widget->objectName() != className &&
            QLatin1String(widget->metaObject()->className()) != className)
            continue;
        return widget;
    }
    return nullptr;
}

void WindowWait::Check()
{
    if (m_finished)
        return;
    QWidget* window = FindTopLevel(m_title, m_className);
    // For UntilGone, finding no window is success; for ForWindow, finding one is. Both pass true,
    // which only UntilGone's callback reads.
    if (m_untilGone ? window == nullptr : window != nullptr) {
        Finish(window, true);
        return;
    }
    // The match test comes first, so a window seen on the last poll before the time-out still
    // counts as found.
    if (m_clock.elapsed() >= m_timeoutMs) {
        Finish(nullptr, false);
        return;
    }
    // The repeating timer starts only after the first check has failed; later ticks find it
    // already active.
    if (!m_timer.isActive())
        m_timer.start();
}

void WindowWait::Finish(QWidget* window, bool gone)
{
    m_finished = true;
    m_timer.stop();
    disconnect(&m_timer, nullptr, this, nullptr);
    // Moving the callbacks into locals empties the members, so nothing left in the object can call
    // back a second time. deleteLater only deletes once control is back in the event loop, so the
    // object stays valid while the callback runs.
    auto onWindow = std::move(m_onWindow);
    auto onGone = std::move(m_onGone);
    deleteLater();
    if (m_untilGone) {
        if (onGone)
            onGone(gone);
    } else if (onWindow) {
        onWindow(window);
    }
}

void WindowWait::Cancel()
{
    // Cancel clears the callbacks and sets m_finished, so a first check that is still queued
    // returns without doing anything.
    m_onWindow = nullptr;
    m_onGone = nullptr;
    m_finished = true;
    m_timer.stop();
    deleteLater();
}

} // namespace shangque

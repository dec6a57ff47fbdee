/*
 * Shows non-blocking notice boxes owned by a visible window, and moves calls from worker threads
 * onto the application thread.
 */
#include "frame/NoticeBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace shangque {

QWidget* FirstVisibleWindow()
{
    QWidget* active = QApplication::activeWindow();
    // A hidden active window is passed over. The fallback scan then takes only visible plain
    // windows and dialogs, in top-level order.
    if (active && active->isVisible())
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return widget;
    }
    return nullptr;
}

QMessageBox* NoticeBox(const QString& text, const QString& caption)
{
    // The queued call runs this function again on the UI thread, where this check passes.
    if (QThread::currentThread() != qApp->thread()) {
        // Widgets belong to the UI thread: a notice asked for by a worker is shown from there.
        QMetaObject::invokeMethod(qApp, [text, caption] { NoticeBox(text, caption); }, Qt::QueuedConnection);
        return nullptr;
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, FirstVisibleWindow());
    box->setObjectName(QStringLiteral("NoticeBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

} // namespace shangque

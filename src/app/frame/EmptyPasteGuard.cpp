/*
 * Swallows a paste into a QPlainTextEdit or QTextEdit when the clipboard holds no formats. Key
 * presses matching the platform paste sequence are checked against the ordinary clipboard.
 * Middle-button presses and releases on a text box's viewport are checked against the selection
 * clipboard, but only where the platform has one. Returning true consumes the event; anything else
 * reaches the base filter.
 */
#include "frame/EmptyPasteGuard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace shangque {

namespace {

bool IsTextBox(const QObject* object)
{
    return qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QTextEdit*>(object);
}

bool NothingToPaste(QClipboard::Mode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    // A null mime data and one with no formats both count as nothing to paste.
    return !data || data->formats().isEmpty();
}

} // namespace

bool EmptyPasteGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // keys go to the text box itself
        if (IsTextBox(watched) && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return NothingToPaste(QClipboard::Clipboard);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // the mouse goes to its viewport; a middle click pastes the selection on X11
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && watched->isWidgetType()
            && IsTextBox(watched->parent()) && QGuiApplication::clipboard()->supportsSelection())
            return NothingToPaste(QClipboard::Selection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shangque

/*
 * Centres each newly shown secondary window over its owner or over the main window, once per
 * window. Install adds one application-wide event filter owned by the main window. eventFilter
 * reacts to the first Show event of each plain window, dialog, sheet or tool window and marks it
 * with a dynamic property. PlaceWindow picks the screen and anchor and estimates the frame. Place
 * then fits a frame-sized rectangle into the screen's available area, shrinking it when it is too
 * large.
 */
#include "frame/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace shangque {

namespace {

// This dynamic property is set at the first placement, so later shows after a hide leave the
// window where it was.
constexpr const char* kPlacedProperty = "shangquePlaced";

bool IsSecondaryWindow(const QWidget* widget, const QWidget* mainWindow)
{
    if (!widget || widget == mainWindow || !widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default: // menus, tooltips, pop-ups, splash screens place themselves
        return false;
    }
}

} // namespace

WindowPlacement::WindowPlacement(QWidget* mainWindow)
    : QObject(mainWindow), m_main(mainWindow)
{
}

void WindowPlacement::Install(QWidget* mainWindow)
{
    // A direct WindowPlacement child means the main window already has a filter, so a repeated
    // Install adds no second one.
    if (!mainWindow || !qApp || mainWindow->findChild<WindowPlacement*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new WindowPlacement(mainWindow));
}

QRect WindowPlacement::Place(const QRect& frame, const QRect& anchor, const QRect& area)
{
    // The rectangle is shrunk to the area, centred on the anchor, then clamped on each axis.
    // Example: for a 1920-wide area at x 0, an 800-wide frame and an anchor centred near x 1800,
    // the left edge lands near 1400. The bound is 1919 - 800 + 1 = 1120, so the left edge becomes
    // 1120.
    QRect placed(QPoint(0, 0), frame.size().boundedTo(area.size()));
    placed.moveCenter(anchor.center());
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() - placed.height() + 1));
    return placed;
}

void WindowPlacement::PlaceWindow(QWidget* window, const QWidget* mainWindow)
{
    // The main window's screen is used while that window is visible. Otherwise the window's own
    // screen is used, and then the primary screen.
    QScreen* screen = mainWindow && mainWindow->isVisible() ? mainWindow->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // When the main window is hidden, the anchor is the whole available area, so the window is
    // centred on the screen.
    const QRect anchor = mainWindow && mainWindow->isVisible() ? mainWindow->frameGeometry() : area;
    // The frame is known only once the window system decorated the window; until then the client size
    // plus the main window's decoration is the best guess.
    QRect frame = window->frameGeometry();
    if (frame.size() == window->size() && mainWindow)
        frame.setSize(window->size() + (mainWindow->frameGeometry().size() - mainWindow->size()));
    const QRect placed = Place(frame, anchor, area);
    // The client size is reduced by the same decoration margin, so the decorated window fits
    // inside the placed rectangle.
    const QSize client = window->size().boundedTo(placed.size() - (frame.size() - window->size()));
    if (client != window->size())
        window->resize(client);
    window->move(placed.topLeft());
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (IsSecondaryWindow(widget, m_main) && !widget->property(kPlacedProperty).toBool()) {
            // The mark is set before placing, so the window is placed only once even if it is
            // shown again.
            widget->setProperty(kPlacedProperty, true);
            // over the window it belongs to (a question over its history window), else over the main one
            const QWidget* owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
            PlaceWindow(widget, owner && owner->isVisible() ? owner : m_main.data());
        }
    }
    // The event is never consumed; the filter only observes Show events.
    return QObject::eventFilter(watched, event);
}

} // namespace shangque

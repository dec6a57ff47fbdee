#pragma once
// Where secondary windows open: centred on the main window (a box that belongs to another secondary
// window: on that one) and wholly on the screen that holds it. The
// placement watches the whole application, so every secondary window (login, captcha, proxy settings,
// history windows, charts, message boxes) is placed the same way the first time it is shown, whoever
// creates it; a window the merchant moved afterwards stays where it was put.
//
//   WindowPlacement::Install(mainWindow);        // once, by the main window
//   QRect where = WindowPlacement::Place(frame, mainFrame, screenArea);   // the rule itself
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace shangque {

class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // Watches the application's windows for as long as `mainWindow` lives.
    static void Install(QWidget* mainWindow);

    // A frame of `frame`'s size centred on `anchor`, then moved (and, when larger, cut) into `area`.
    static QRect Place(const QRect& frame, const QRect& anchor, const QRect& area);
    // Places one window now by that rule (its first show does it by itself).
    static void PlaceWindow(QWidget* window, const QWidget* mainWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowPlacement(QWidget* mainWindow);

    QPointer<QWidget> m_main;
};

} // namespace shangque

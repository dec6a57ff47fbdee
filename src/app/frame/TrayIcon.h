#pragma once
// The program's icon in the notification area: tooltip "商鹊-禾木工坊", menu "显示", "隐藏", "关闭";
// a left click asks to toggle the main window. MainWindow connects the signals to its own actions.
// The icon is always asked to show: Qt adds it as soon as a notification area appears, also one that
// starts after the program. The window hides itself on minimise only while HoldsWindow() is true (a
// notification area exists now and the icon is shown), so a minimise never leaves neither window nor icon.
#include <QObject>
#include <QSystemTrayIcon>
#include <optional>

class QAction;
class QMenu;

namespace shangque {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether a notification area exists (or what a test set with SetAvailableForTesting).
    static bool Available();
    static void SetAvailableForTesting(std::optional<bool> available);

    // True when a hidden window can be brought back from the icon: a notification area exists and the
    // icon is shown.
    bool HoldsWindow() const;

    // The program's icon, drawn at run time (also the windows' icon).
    static QIcon AppIcon();

    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* icon() const { return m_icon; }
    QAction* showAction() const { return m_show; }
    QAction* hideAction() const { return m_hide; }
    QAction* closeAction() const { return m_close; }

signals:
    void showRequested();
    void hideRequested();
    void closeRequested();
    void toggleRequested();

private:
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_show = nullptr;
    QAction* m_hide = nullptr;
    QAction* m_close = nullptr;
};

} // namespace shangque

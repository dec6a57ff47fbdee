/*
 * Builds the tray icon with a three-item context menu whose actions forward to the class's
 * signals, while a plain click becomes toggleRequested. Available, and through it HoldsWindow,
 * consult a process-wide override before asking Qt, so tests can decide whether a notification
 * area exists. AppIcon loads the program's PNG sizes from the resources and draws a fallback when
 * none is present.
 */
#include "frame/TrayIcon.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace shangque {

namespace {
std::optional<bool> g_availableOverride;
}

TrayIcon::TrayIcon(QObject* parent) : QObject(parent)
{
    // The menu has no QObject parent and setContextMenu does not take ownership of it, so the
    // destructor deletes it.
    m_menu = new QMenu;
    m_show = m_menu->addAction(QStringLiteral("显示"));
    m_hide = m_menu->addAction(QStringLiteral("隐藏"));
    m_close = m_menu->addAction(QStringLiteral("关闭"));
    connect(m_show, &QAction::triggered, this, &TrayIcon::showRequested);
    connect(m_hide, &QAction::triggered, this, &TrayIcon::hideRequested);
    connect(m_close, &QAction::triggered, this, &TrayIcon::closeRequested);

    m_icon = new QSystemTrayIcon(AppIcon(), this);
    m_icon->setToolTip(QStringLiteral("商鹊-禾木工坊"));
    m_icon->setContextMenu(m_menu); // a right click opens it at the cursor
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger toggles the window; a double click or middle click emits nothing.
        if (reason == QSystemTrayIcon::Trigger)
            emit toggleRequested();
    });
    m_icon->show(); // without a notification area yet, Qt shows it once one appears
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

bool TrayIcon::Available()
{
    if (g_availableOverride)
        return *g_availableOverride;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::HoldsWindow() const
{
    // Both conditions are needed, because a visible icon with no notification area cannot bring a
    // hidden window back.
    return m_icon->isVisible() && Available();
}

void TrayIcon::SetAvailableForTesting(std::optional<bool> available)
{
    g_availableOverride = available;
}

QIcon TrayIcon::AppIcon()
{
    // the program's icon in its sizes (packaging/icons, compiled into the resources); drawn when missing
    QIcon icon;
    for (int size : { 16, 32, 48, 64, 128, 256 }) {
        const QString file = QStringLiteral(":/icons/shangque-%1.png").arg(size);
        // Sizes missing from the resources are skipped. With none at all, the icon stays null and
        // the drawn one is used.
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    if (!icon.isNull())
        return icon;
    // The fallback is a transparent 64x64 pixmap with a filled circle inset by 2 pixels and a
    // white character centred on it.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE0, 0x2E, 0x24));
    painter.drawEllipse(2, 2, 60, 60);
    QFont font = painter.font();
    font.setPixelSize(38);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("鹊"));
    painter.end();
    return QIcon(pixmap);
}

} // namespace shangque

/*
 * Installs the program's look on the application. The look is the Fusion style with a 10-pixel
 * horizontal tab padding, a light palette with a red accent for highlights and links, and a
 * 9-point font. The font is taken from the first installed of three families.
 */
#include "frame/AppLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace shangque {

namespace {

// Fusion with narrower tab padding, so the main window's fourteen tab captions fit its width.
class AppStyle : public QProxyStyle {
public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Only the horizontal tab padding is overridden; every other metric comes from Fusion.
        if (metric == PM_TabBarTabHSpace)
            return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void ApplyAppLook(QApplication& app)
{
    app.setStyle(new AppStyle);

    // The palette starts from the style's standard palette, so any role not set here keeps the
    // Fusion value.
    QPalette palette = app.style()->standardPalette();
    const QColor accent(0xE0, 0x2E, 0x24);
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF5, 0xF7));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF8, 0xFA));
    palette.setColor(QPalette::Button, QColor(0xFB, 0xFB, 0xFC));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFB, 0xE6));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    app.setPalette(palette);

    for (const QString& family : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Microsoft YaHei")}) {
        // When none of the families is installed, the application keeps its default font.
        if (QFontDatabase::families().contains(family)) {
            QFont font(family);
            font.setPointSize(9);
            app.setFont(font);
            break;
        }
    }
}

} // namespace shangque

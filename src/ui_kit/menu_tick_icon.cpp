#include "ui_kit/menu_tick_icon.h"

#include "ui_kit/menu_text.h"
#include "ui_kit/symbols.h"

#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace halvane {

namespace {

constexpr int kSide = 16;
constexpr int kScale = 2;   // drawn at twice the size for high-density screens
constexpr qreal kSymbolSize = 12;

QPixmap tick(const QColor& color)
{
    QPixmap pixmap(kSide * kScale, kSide * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSymbol(painter, Symbol::Checkmark, QPointF(kSide / 2.0, kSide / 2.0), kSymbolSize, QFont::DemiBold, color);
    return pixmap;
}

} // namespace

QIcon menuTickIcon(const QPalette& menuPalette)
{
    QIcon icon;
    icon.addPixmap(tick(menuPalette.color(QPalette::Active, QPalette::Text)), QIcon::Normal);
    icon.addPixmap(tick(menuPalette.color(QPalette::Active, QPalette::HighlightedText)), QIcon::Active);
    icon.addPixmap(tick(menuPalette.color(QPalette::Disabled, QPalette::Text)), QIcon::Disabled);
    return icon;
}

QAction* addChoiceRow(QMenu& menu, const QString& text, bool current)
{
    QAction* action = menu.addAction(menuText(text));
    if (current)
        action->setIcon(menuTickIcon(menu.palette()));
    action->setIconVisibleInMenu(true);
    return action;
}

} // namespace halvane

/*
 * Renders one symbol three times, once per colour, into transparent pixmaps and files each in a
 * QIcon under its mode.
 */
#include "ui_kit/symbol_icon.h"

#include <QPainter>
#include <QPixmap>

namespace halvane {

namespace {

constexpr int kSide = 16;
constexpr int kScale = 2;

} // namespace

QIcon symbolIcon(Symbol symbol, qreal size, QFont::Weight weight, const SymbolIconColors& colors)
{
    const auto drawn = [&](const QColor& color) {
        QPixmap pixmap(kSide * kScale, kSide * kScale);
        // The 32-pixel pixmap now measures 16 logical units, so its centre is (8, 8) and `size` is
        // in logical units too.
        pixmap.setDevicePixelRatio(kScale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, symbol, QPointF(kSide / 2.0, kSide / 2.0), size, weight, color);
        return pixmap;
    };
    QIcon icon;
    icon.addPixmap(drawn(colors.normal), QIcon::Normal);
    icon.addPixmap(drawn(colors.active), QIcon::Active);
    icon.addPixmap(drawn(colors.disabled), QIcon::Disabled);
    return icon;
}

} // namespace halvane

/*
 * Sizes and paints a round picture turned about its centre.
 */
#include "ui_kit/turned_picture.h"

#include "ui_kit/banded_paint.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace halvane::TurnedPicture {

namespace {
// Device rows per band: one span each (the edge is not antialiased).
constexpr int kBandRows = 64;
} // namespace

QSize pixelSize(double diameter, qreal dpr)
{
    // Rounded up so the rim is not cut: 100.5 at a ratio of 1.5 gives 156.75, hence 157.
    const int side = int(std::ceil((diameter + 2 * kRim) * dpr));
    return {side, side};
}

void draw(QPainter& painter, const QPixmap& picture, QPointF centre, double degrees)
{
    const QSizeF size = picture.deviceIndependentSize();
    // The unturned square is enough at any angle, since the visible circle never leaves it.
    const QRect painted = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).toAlignedRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintInBands(painter, painted, kBandRows, [&] {
        // Moving the origin before rotating makes the picture turn about its own middle.
        painter.translate(centre);
        painter.rotate(degrees);
        painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), picture);
    });
    painter.restore();
}

} // namespace halvane::TurnedPicture

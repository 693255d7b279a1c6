#include "ui_kit/turned_picture.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace halvane::TurnedPicture {

namespace {
// Device rows per band: the raster engine keeps a fill of fewer spans than
// about a hundred on the calling thread.
constexpr int kBandRows = 64;
} // namespace

QSize pixelSize(double diameter, qreal dpr)
{
    const int side = int(std::ceil((diameter + 2 * kRim) * dpr));
    return {side, side};
}

void draw(QPainter& painter, const QPixmap& picture, QPointF centre, double degrees)
{
    const QSizeF size = picture.deviceIndependentSize();
    const QRect painted = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).toAlignedRect();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int band = qMax(1, int(kBandRows / dpr));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int top = painted.top(); top <= painted.bottom(); top += band) {
        painter.save();
        painter.setClipRect(QRect(painted.left(), top, painted.width(), band), Qt::IntersectClip);
        painter.translate(centre);
        painter.rotate(degrees);
        painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), picture);
        painter.restore();
    }
    painter.restore();
}

} // namespace halvane::TurnedPicture

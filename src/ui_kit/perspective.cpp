#include "ui_kit/perspective.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvane {

double perspectiveDistance(QSizeF contentSize, double perspective)
{
    const double side = std::max({contentSize.width(), contentSize.height(), 1.0});
    return side / std::max(1e-3, perspective);
}

QTransform projectiveYRotation(double angleDegrees, QPointF anchor, double distance)
{
    // Qt turns the right edge towards the viewer for a positive angle; ours
    // turns it away, so the angle changes sign here and nowhere else.
    const double radians = -angleDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double d = std::max(1e-3, distance);
    // Rows: (m11 m12 m13) (m21 m22 m23) (m31 m32 m33); a point is a row vector.
    const QTransform rotation(c, 0.0, -s / d, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0);
    return QTransform::fromTranslate(-anchor.x(), -anchor.y()) * rotation
        * QTransform::fromTranslate(anchor.x(), anchor.y());
}

std::optional<QPointF> unproject(const QTransform& transform, QPointF point)
{
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    // Homogeneous mapping by hand so points behind the plane are refused.
    const double x = point.x();
    const double y = point.y();
    const double w = inverse.m13() * x + inverse.m23() * y + inverse.m33();
    if (std::abs(w) < 1e-9)
        return std::nullopt;
    const QPointF mapped((inverse.m11() * x + inverse.m21() * y + inverse.m31()) / w,
                         (inverse.m12() * x + inverse.m22() * y + inverse.m32()) / w);
    // The content point must itself map in front of the viewer.
    const double forward = transform.m13() * mapped.x() + transform.m23() * mapped.y() + transform.m33();
    if (forward <= 0.0)
        return std::nullopt;
    return mapped;
}

bool projectedContains(const QTransform& transform, const QRectF& contentRect, QPointF point)
{
    const std::optional<QPointF> local = unproject(transform, point);
    return local && contentRect.contains(*local);
}

void drawProjected(QPainter& painter, const QPixmap& pixmap, const QRectF& target, const QTransform& transform)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setTransform(transform, true);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

} // namespace halvane

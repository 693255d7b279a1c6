#include "ui_kit/continuous_corners.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace halvane {

namespace {

// How much of the edge a corner takes beyond its radius (0: circular).
constexpr double kSmoothing = 0.6;

double degrees(double value)
{
    return value * std::numbers::pi / 180.0;
}

// The top-right corner in a local frame with the corner at (0, 0), the top
// edge along negative x and the right edge along positive y: a start point
// and three cubic segments (the middle one a circular arc).
struct Corner {
    QPointF start;
    std::array<QPointF, 9> points;   // c1, c2, end for each of three segments
};

Corner makeCorner(double radius, double smoothing)
{
    const double p = (1.0 + smoothing) * radius;
    const double arcMeasure = 90.0 * (1.0 - smoothing);
    const double arcSection = std::sin(degrees(arcMeasure / 2.0)) * radius * std::sqrt(2.0);
    const double alpha = (90.0 - arcMeasure) / 2.0;
    const double p3ToP4 = radius * std::tan(degrees(alpha / 2.0));
    const double beta = 45.0 * smoothing;
    const double c = p3ToP4 * std::cos(degrees(beta));
    const double d = c * std::tan(degrees(beta));
    const double b = (p - arcSection - c - d) / 3.0;
    const double a = 2.0 * b;

    // The circular middle part, from angle (90 - alpha) down to alpha around
    // the centre (-radius, radius), with y pointing down.
    const QPointF centre(-radius, radius);
    const double from = degrees(90.0 - alpha);
    const double to = degrees(alpha);
    auto onCircle = [&](double angle) { return centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle)); };
    const double handle = 4.0 / 3.0 * std::tan((from - to) / 4.0) * radius;
    const QPointF arcStart = onCircle(from);
    const QPointF arcEnd = onCircle(to);
    const QPointF arcC1 = arcStart + handle * QPointF(std::sin(from), std::cos(from));
    const QPointF arcC2 = arcEnd - handle * QPointF(std::sin(to), std::cos(to));

    Corner corner;
    corner.start = QPointF(-p, 0.0);
    corner.points = {QPointF(-p + a, 0.0), QPointF(-p + a + b, 0.0), arcStart,
                     arcC1, arcC2, arcEnd,
                     QPointF(0.0, p - a - b), QPointF(0.0, p - a), QPointF(0.0, p)};
    return corner;
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    const double limit = std::min(r.width(), r.height()) / 2.0;
    radius = std::clamp<double>(radius, 0.0, limit);
    if (radius <= 0.0) {
        path.addRect(r);
        return path;
    }
    const double smoothing = std::clamp(std::min(kSmoothing, limit / radius - 1.0), 0.0, kSmoothing);
    const Corner corner = makeCorner(radius, smoothing);
    // Corners clockwise: top-right, bottom-right, bottom-left, top-left; each
    // local frame is the top-right one turned by a quarter.
    const std::array<QTransform, 4> frames = {
        QTransform(1, 0, 0, 1, r.right(), r.top()),
        QTransform(0, 1, -1, 0, r.right(), r.bottom()),
        QTransform(-1, 0, 0, -1, r.left(), r.bottom()),
        QTransform(0, -1, 1, 0, r.left(), r.top()),
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        const QTransform& frame = frames[i];
        const QPointF start = frame.map(corner.start);
        if (i == 0)
            path.moveTo(start);
        else
            path.lineTo(start);
        for (size_t s = 0; s < corner.points.size(); s += 3)
            path.cubicTo(frame.map(corner.points[s]), frame.map(corner.points[s + 1]),
                         frame.map(corner.points[s + 2]));
    }
    path.closeSubpath();
    return path;
}

QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    const qreal radius = std::min(r.width(), r.height()) / 2.0;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QRectF strokeInsideRect(const QRectF& rect, qreal lineWidth)
{
    const qreal half = lineWidth / 2.0;
    return rect.adjusted(half, half, -half, -half);
}

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QPen& pen)
{
    const qreal width = pen.widthF();
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(strokeInsideRect(rect, width), std::max<qreal>(0.0, radius - width / 2.0)));
    painter.restore();
}

} // namespace halvane

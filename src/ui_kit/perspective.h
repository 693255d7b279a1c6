#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>

class QPainter;
class QPixmap;

namespace halvane {

// Rotation about the vertical axis with perspective, which Qt 6.4's
// QTransform::rotate cannot give at a chosen viewing distance.
//
// Use: `projectiveYRotation(angle, anchor, perspectiveDistance(size, 0.6))`
// gives the transform of content turned by `angle` degrees about the
// vertical line through `anchor`. A positive angle turns the right edge
// AWAY from the viewer (the right edge shrinks), the opposite of
// QTransform::rotate(a, Qt::YAxis): every angle about the vertical axis in
// the views (stage cards, their entrance, the card flip, the cover tilt,
// the preview carousel) is written in this convention, and this is the one
// place that meets Qt's.
// Paint the content as a cached pixmap under it (`drawProjected`), never
// live widgets. Hit tests map the pointer back with `unproject`.
//
// `perspective` is the strength (0.48 stage cards, 0.6 card flip, 0.65 cover
// tilt): the viewing distance is max(w, h) / perspective, so a bigger value
// means a stronger foreshortening.
double perspectiveDistance(QSizeF contentSize, double perspective);

QTransform projectiveYRotation(double angleDegrees, QPointF anchor, double distance);

// Where `point` (in painted coordinates) falls on the unrotated content, or
// nothing when the transform cannot be inverted or the point lies beyond
// the horizon of the rotated plane.
std::optional<QPointF> unproject(const QTransform& transform, QPointF point);

// Whether `point` hits `contentRect` drawn under `transform`.
bool projectedContains(const QTransform& transform, const QRectF& contentRect, QPointF point);

// Draws `pixmap` into `target` under `transform` (combined with the
// painter's own), smoothly, keeping the painter's state.
void drawProjected(QPainter& painter, const QPixmap& pixmap, const QRectF& target, const QTransform& transform);

} // namespace halvane

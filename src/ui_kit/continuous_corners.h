#pragma once

#include <QPainterPath>
#include <QRectF>

class QColor;
class QPainter;
class QPen;

namespace halvane {

// Rounded shapes with continuous ("squircle") corners: the curvature grows
// smoothly from the straight edge, unlike a circular arc.
//
// Use: fill `continuousRoundedRect(rect, 18)` or `capsulePath(rect)`; for a
// border that must stay inside the shape ("stroke inside"), stroke the path
// of `strokeInsideRect(rect, lineWidth)` with the radius reduced by half
// the line width, or call `strokeInside`.
//
// The corner occupies up to 1.6 × radius of each edge; when the rect is too
// small for that the smoothing shrinks, down to a plain circular corner.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// A capsule: circular ends across the shorter side.
QPainterPath capsulePath(const QRectF& rect);

// `rect` inset by half of `lineWidth`, so a stroke of that width stays inside.
QRectF strokeInsideRect(const QRectF& rect, qreal lineWidth);

// Strokes a continuous rounded rect border of `pen` that stays inside `rect`.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QPen& pen);

} // namespace halvane

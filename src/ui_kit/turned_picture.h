#pragma once

#include <QPointF>
#include <QSize>

class QPainter;
class QPixmap;

namespace halvane::TurnedPicture {

// Room to leave transparent around a round picture that is drawn turned.
constexpr double kRim = 2;

// The pixel size of a picture holding a circle of `diameter` with the
// transparent rim around it, at `dpr`.
QSize pixelSize(double diameter, qreal dpr);

// Draws a round picture (everything outside its inscribed circle is
// transparent, kRim included) centred on `centre`, turned clockwise by
// `degrees`, smoothly sampled: what one antialiased transformed draw gives.
// The raster engine hands a fill of many scanlines to Qt's thread pool; for
// a picture turned on every frame, waking the pool costs more than it saves,
// so the picture is drawn in bands of a few dozen rows and without edge
// antialiasing (the transparent rim already fades the edge).
void draw(QPainter& painter, const QPixmap& picture, QPointF centre, double degrees);

} // namespace halvane::TurnedPicture

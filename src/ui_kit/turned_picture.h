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
// It is drawn in bands (see paintInBands) and without edge antialiasing (the
// transparent rim already fades the edge), on the calling thread.
void draw(QPainter& painter, const QPixmap& picture, QPointF centre, double degrees);

} // namespace halvane::TurnedPicture

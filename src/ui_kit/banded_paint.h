#pragma once

#include <QRect>

#include <functional>

class QPainter;

namespace halvane {

// Runs `paint` once per band of `area` (in the painter's current
// coordinates), clipped to that band, so that no single fill spans more than
// `deviceRows` rows of the device. The raster engine hands a fill of many
// spans (rows, or the edge pieces of an antialiased shape) to Qt's thread
// pool; for the small pictures redrawn on every frame of an animation,
// waking the pool costs more than the fill. Bands meet without a seam: each
// device pixel lies in exactly one of them.
void paintInBands(QPainter& painter, const QRect& area, int deviceRows, const std::function<void()>& paint);

} // namespace halvane

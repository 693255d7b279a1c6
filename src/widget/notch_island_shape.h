#pragma once

#include <QPainterPath>
#include <QRectF>

namespace halvane {

// The island's outline in `rect` (y downwards): a body with rounded bottom
// corners whose top edge widens into two concave ears that meet the top of
// the screen. The ears are at most a sixth of the width; the bottom corners
// at most half the body's width and half the height.
QPainterPath notchIslandPath(const QRectF& rect, double topEarRadius, double bottomCornerRadius);

} // namespace halvane

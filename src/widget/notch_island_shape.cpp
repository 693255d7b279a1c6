/*
 * Traces the island's closed outline from the top left down, across and up again, limiting the
 * radii first so that the curves fit a small rectangle.
 */
#include "widget/notch_island_shape.h"

#include <algorithm>

namespace halvane {

QPainterPath notchIslandPath(const QRectF& rect, double topEarRadius, double bottomCornerRadius)
{
    const double minX = rect.left();
    const double maxX = rect.right();
    const double minY = rect.top();
    const double maxY = rect.bottom();
    const double e = std::min(rect.width() / 6, topEarRadius);
    // For 60 x 28 with radii 14 and 22, e is 10 and r the least of 20, 14 and 22: 14.
    const double r = std::min({(rect.width() - 2 * e) / 2, rect.height() / 2, bottomCornerRadius});
    QPainterPath path;
    path.moveTo(minX, minY);
    path.quadTo(minX + e, minY, minX + e, minY + e);
    path.lineTo(minX + e, maxY - r);
    path.quadTo(minX + e, maxY, minX + e + r, maxY);
    path.lineTo(maxX - e - r, maxY);
    path.quadTo(maxX - e, maxY, maxX - e, maxY - r);
    path.lineTo(maxX - e, minY + e);
    path.quadTo(maxX - e, minY, maxX, minY);
    path.closeSubpath();
    return path;
}

} // namespace halvane

#pragma once

#include <QPointF>
#include <QRectF>

namespace halvane {

// Our cover drawings are laid out with the origin at the bottom-left corner
// and y growing upwards; QPainter's y grows downwards. These map one square
// canvas of `size` pixels from the first to the second.
struct YUpCanvas {
    qreal size;

    QPointF point(qreal x, qreal y) const { return {x, size - y}; }
    QRectF rect(qreal x, qreal y, qreal width, qreal height) const { return {x, size - y - height, width, height}; }
};

} // namespace halvane

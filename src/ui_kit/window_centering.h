#pragma once

#include <QPoint>
#include <QRectF>
#include <QSizeF>

namespace halvane {

// The top-left corner that centres a window of `size` in `visibleFrame`,
// rounded to whole points (halves away from zero).
QPoint centeredOrigin(const QRectF& visibleFrame, const QSizeF& size);

} // namespace halvane

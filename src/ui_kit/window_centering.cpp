/*
 * Puts half of the spare room before the window on each axis: 400 wide in a frame 801 wide
 * starting at 100 gives 300.5, rounded to 301.
 */
#include "ui_kit/window_centering.h"

#include <cmath>

namespace halvane {

QPoint centeredOrigin(const QRectF& visibleFrame, const QSizeF& size)
{
    const double x = visibleFrame.left() + (visibleFrame.width() - size.width()) / 2;
    const double y = visibleFrame.top() + (visibleFrame.height() - size.height()) / 2;
    return {int(std::round(x)), int(std::round(y))};
}

} // namespace halvane

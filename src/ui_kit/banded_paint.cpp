/*
 * Repeats one callback over stacked horizontal strips, restoring the painter after each.
 */
#include "ui_kit/banded_paint.h"

#include <QPaintDevice>
#include <QPainter>

namespace halvane {

void paintInBands(QPainter& painter, const QRect& area, int deviceRows, const std::function<void()>& paint)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // At a device pixel ratio of 2, 64 device rows make 32 logical ones; the minimum of 1 keeps
    // the loop advancing.
    const int band = qMax(1, int(deviceRows / dpr));
    for (int top = area.top(); top <= area.bottom(); top += band) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), qMin(band, area.bottom() + 1 - top)), Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

} // namespace halvane

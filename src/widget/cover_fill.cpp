/*
 * Scales a cover until it fills the wanted size, then cuts out the centre.
 */
#include "widget/cover_fill.h"

namespace halvane {

QImage coverFilling(const QImage& cover, QSize pixels)
{
    if (cover.isNull() || pixels.isEmpty())
        return {};
    const QImage scaled = cover.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A 200x100 cover for 50x50 scales to 100x50 and is cut from x 25.
    return scaled.copy((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2,
                       pixels.width(), pixels.height());
}

} // namespace halvane

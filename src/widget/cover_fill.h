#pragma once

#include <QImage>
#include <QSize>

namespace halvane {

// `cover` scaled to fill `pixels` with its aspect kept, the overflow cut off
// evenly on both sides; null for a null cover or an empty size.
QImage coverFilling(const QImage& cover, QSize pixels);

} // namespace halvane

#pragma once

#include <QFont>

namespace halvane {

// The font of texts painted onto covers (album titles may be Chinese or
// Japanese), at a pixel size, weight and extra letter spacing in pixels.
QFont coverFont(int pixelSize, QFont::Weight weight, qreal letterSpacing = 0);

} // namespace halvane

#pragma once

#include <QRect>

class QScrollArea;

namespace halvane {

// Scrolling a list so one row sits in the middle of the viewport.
//
// Use: `scrollToCenter(area, rowRect, animated)` with the row's rect in the
// coordinates of the scroll area's widget; the value is clamped to the
// scroll range. A hidden area is scrolled as it will stand once shown, with
// the sizes it has now. Animated scrolls ease in and out over `kScrollSeconds` on
// the shared ticker (instant with animations off); a new call retargets.

inline constexpr double kScrollSeconds = 0.35;

// The scroll value that centres an item whose centre is `itemCenter`.
int centeredScrollValue(int viewportExtent, int itemCenter, int minimum, int maximum);

// `seconds` is the length of an animated scroll.
void scrollToCenter(QScrollArea& area, const QRect& itemRect, bool animated, Qt::Orientation orientation = Qt::Vertical,
                    double seconds = kScrollSeconds);

} // namespace halvane

#pragma once

#include <QString>

namespace halvane {

// The arithmetic of the demo preview: where each album card of the ring
// sits, the caption, the time texts, and what a swipe or a tap on the
// progress bar means. Pure functions; the view paints what they say.
namespace PreviewCarousel {

inline constexpr double kCardSide = 276;
inline constexpr double kMaxAreaHeight = 310;
inline constexpr double kCardRadius = 18;
inline constexpr double kPerspective = 0.45;
inline constexpr double kPlayingScale = 1.04;
// A swipe moves the selection only beyond this horizontal distance.
inline constexpr double kSwipeThreshold = 24;

struct Placement {
    int offsetSteps = 0;    // signed distance from the centre on the ring
    double offsetX = 0;     // points, positive to the right
    double rotationY = 0;   // degrees about the vertical axis
    double scale = 1;
    double opacity = 1;
    int zIndex = 10;
};

// Card `index` of `count` with `selected` in the middle: each card sits on
// the side of the ring nearer to the centre.
Placement placement(int index, int selected, int count, bool isPlaying);
// The same for a selection part-way between two albums (`position` runs
// on, unwrapped, while the ring turns) and a centre scale that is itself
// animating; at whole positions it equals `placement`.
Placement placementAt(double position, int index, int count, double centreScale);

// "<artist> · 试听专辑 第 <selected + 1> / <count> 张".
QString captionLine(const QString& artist, int selected, int count);

// The seek target of a tap at `x` on a bar `width` wide.
double seekSeconds(double x, double width, double duration);

// +1 (a swipe to the left: the next album), -1, or 0 for a short drag.
int swipeStep(double translationX);

} // namespace PreviewCarousel

} // namespace halvane

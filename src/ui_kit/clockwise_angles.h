#pragma once

#include <QGradientStops>

namespace halvane {

// Angular gradients and trimmed arcs that run clockwise on screen from the
// rightmost point (3 o'clock), as the views describe them, in Qt's terms
// (QConicalGradient and drawArc run counter-clockwise).
//
// Use: `QConicalGradient g(centre, 0); g.setStops(clockwiseConicalStops(stops));`
// and `const ArcSpan a = clockwiseArc(0.1, 0.35); painter.drawArc(rect,
// a.start, a.span);`.

// Stops given clockwise (position p) become Qt's counter-clockwise stops
// (1 − p), in ascending order.
QGradientStops clockwiseConicalStops(const QGradientStops& stops);

// A trim from fraction `from` to `to` of the full turn, clockwise from
// 3 o'clock, as drawArc's start and span in 1/16 degrees.
struct ArcSpan {
    int start;
    int span;
};
ArcSpan clockwiseArc(double from, double to);

} // namespace halvane

/*
 * Turns elapsed seconds into an eased value. `valueAt` takes off the delay and divides by the
 * duration, `progress` picks the control points for the kind, and `solve` finds the curve
 * parameter whose x matches the time and reads y there. Nothing is kept between calls, so equal
 * times give equal values.
 */
#include "ui_kit/ease_curve.h"

#include <algorithm>
#include <cmath>

namespace halvane {

namespace {

// One coordinate of a cubic Bézier from 0 to 1 with inner points p1, p2.
double bezier(double p1, double p2, double s)
{
    const double u = 1.0 - s;
    return 3.0 * u * u * s * p1 + 3.0 * u * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s)
{
    const double u = 1.0 - s;
    return 3.0 * u * u * p1 + 6.0 * u * s * (p2 - p1) + 3.0 * s * s * (1.0 - p2);
}

// y at x for the curve (x1, y1, x2, y2): Newton steps, bisection as fallback.
double solve(double x1, double y1, double x2, double y2, double x)
{
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1, x2, s) - x;
        if (std::abs(error) < 1e-7)
            return bezier(y1, y2, s);
        const double slope = bezierSlope(x1, x2, s);
        // Ease-out has x1 = 0, so its slope in x falls to 0 at s = 0; dividing by that would throw
        // the step far off, and bisection takes over instead.
        if (std::abs(slope) < 1e-6)
            break;
        s = std::clamp(s - error / slope, 0.0, 1.0);
    }
    double lo = 0.0;
    double hi = 1.0;
    s = x;
    // Halving works because x rises with s for the control points used here.
    for (int i = 0; i < 40; ++i) {
        const double value = bezier(x1, x2, s);
        if (std::abs(value - x) < 1e-7)
            break;
        (value < x ? lo : hi) = s;
        s = (lo + hi) / 2.0;
    }
    return bezier(y1, y2, s);
}

} // namespace

double EaseCurve::progress(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    switch (m_kind) {
    case Kind::Linear:
        return t;
    case Kind::EaseIn:
        return solve(0.42, 0.0, 1.0, 1.0, t);
    case Kind::EaseOut:
        return solve(0.0, 0.0, 0.58, 1.0, t);
    case Kind::EaseInOut:
        return solve(0.42, 0.0, 0.58, 1.0, t);
    }
    return t;
}

double EaseCurve::valueAt(double from, double to, double elapsed) const
{
    const double active = elapsed - m_delay;
    if (active <= 0.0)
        return from;
    // A duration of 0 or less never reaches the division below.
    if (m_duration <= 0.0 || active >= m_duration)
        return to;
    return from + (to - from) * progress(active / m_duration);
}

} // namespace halvane

#pragma once

namespace halvane {

// A timed ease from one value to another after an optional delay.
//
// Use: `EaseCurve::easeOut(0.12)` or `EaseCurve::easeInOut(0.3, delay)`,
// then `valueAt(from, to, elapsed)` with the seconds since the animation was
// started; `isFinished(elapsed)` says when the end value is reached. The
// curves are the usual cubic Béziers: ease-in (0.42, 0, 1, 1), ease-out
// (0, 0, 0.58, 1), ease-in-out (0.42, 0, 0.58, 1).
class EaseCurve {
public:
    enum class Kind { Linear, EaseIn, EaseOut, EaseInOut };

    EaseCurve() = default;
    EaseCurve(Kind kind, double duration, double delay = 0.0) : m_kind(kind), m_duration(duration), m_delay(delay) {}

    static EaseCurve linear(double duration, double delay = 0.0) { return {Kind::Linear, duration, delay}; }
    static EaseCurve easeIn(double duration, double delay = 0.0) { return {Kind::EaseIn, duration, delay}; }
    static EaseCurve easeOut(double duration, double delay = 0.0) { return {Kind::EaseOut, duration, delay}; }
    static EaseCurve easeInOut(double duration, double delay = 0.0) { return {Kind::EaseInOut, duration, delay}; }

    Kind kind() const { return m_kind; }
    double duration() const { return m_duration; }
    double delay() const { return m_delay; }

    // Progress 0 ... 1 of the curve at time fraction `t` (0 ... 1).
    double progress(double t) const;
    // The value `elapsed` seconds after the start (delay included).
    double valueAt(double from, double to, double elapsed) const;
    bool isFinished(double elapsed) const { return elapsed >= m_delay + m_duration; }

private:
    Kind m_kind = Kind::EaseInOut;
    double m_duration = 0.35;
    double m_delay = 0.0;
};

} // namespace halvane

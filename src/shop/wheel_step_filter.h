#pragma once

#include "platform/clock.h"

#include <QPointF>

#include <optional>

namespace halvane {

// Turns scroll-wheel events over the record stage into record steps: one
// step per burst, at most one every 0.075 s, and only for a real turn of the
// wheel (more than 6 points). Movements in one direction add up until they
// pass the threshold, so touchpads and high-resolution wheels, which send
// many small deltas, step too; a turn the other way or a pause starts over.
// Wheel steps always count as fast steps.
class WheelStepFilter final {
public:
    static constexpr double kMinDelta = 6;
    static constexpr qint64 kMinGapMs = 75;
    // Events over this band at the top of the window scroll the view.
    static constexpr double kTopBandHeight = 72;
    // Movement older than this no longer adds to the next.
    static constexpr qint64 kAccumulationResetMs = 250;

    enum class Outcome { passToView, consumed, stepped };
    struct Decision {
        Outcome outcome = Outcome::consumed;
        int step = 0;   // +1 or -1 when stepped
    };

    explicit WheelStepFilter(Clock& clock) : m_clock(clock) {}

    // `delta` in points (x, y); `yFromTop` the pointer's distance from the top
    // of the window; `viewWantsScroll` while a scrolling page is open.
    Decision filter(const QPointF& delta, double yFromTop, bool viewWantsScroll);

private:
    // Adds `value` to the movement so far; the sum.
    double accumulate(double value, qint64 now);

    Clock& m_clock;
    std::optional<qint64> m_lastStepAtMs;
    qint64 m_lastEventAtMs = 0;
    double m_accumulated = 0;
};

} // namespace halvane

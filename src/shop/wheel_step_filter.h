#pragma once

#include "platform/clock.h"

#include <QPointF>

namespace halvane {

// Turns scroll-wheel events over the record stage into record steps: one
// step per burst, at most one every 0.075 s, and only for a real turn of the
// wheel (more than 6 points). Wheel steps always count as fast steps.
class WheelStepFilter final {
public:
    static constexpr double kMinDelta = 6;
    static constexpr qint64 kMinGapMs = 75;
    // Events over this band at the top of the window scroll the view.
    static constexpr double kTopBandHeight = 72;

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
    Clock& m_clock;
    qint64 m_lastStepAtMs = 0;
};

} // namespace halvane

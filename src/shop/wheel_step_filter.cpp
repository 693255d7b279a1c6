/*
 * Adds up wheel movement until it exceeds a threshold, then reports one step and swallows what
 * follows within the gap. Events passed on to the view leave the sum and both times untouched.
 */
#include "shop/wheel_step_filter.h"

#include <QtMath>

namespace halvane {

WheelStepFilter::Decision WheelStepFilter::filter(const QPointF& delta, double yFromTop, bool viewWantsScroll)
{
    if (viewWantsScroll || yFromTop < kTopBandHeight)
        return {Outcome::passToView, 0};
    // The larger axis decides, a tie going to y: (-8, 3) gives 8, enough for a step of +1.
    const double value = qAbs(delta.x()) > qAbs(delta.y()) ? -delta.x() : delta.y();
    const qint64 now = m_clock.nowMs();
    if (m_lastStepAtMs && now - *m_lastStepAtMs <= kMinGapMs) {
        m_accumulated = 0;   // the rest of a burst that already stepped
        m_lastEventAtMs = now;
        return {Outcome::consumed, 0};
    }
    const double total = accumulate(value, now);
    // Strictly greater: a sum of exactly 6 keeps waiting.
    if (qAbs(total) > kMinDelta) {
        m_lastStepAtMs = now;
        m_accumulated = 0;
        return {Outcome::stepped, total > 0 ? 1 : -1};
    }
    return {Outcome::consumed, 0};
}

double WheelStepFilter::accumulate(double value, qint64 now)
{
    const bool stale = now - m_lastEventAtMs > kAccumulationResetMs;
    const bool turned = (value > 0 && m_accumulated < 0) || (value < 0 && m_accumulated > 0);
    if (stale || turned)
        m_accumulated = 0;
    m_lastEventAtMs = now;
    m_accumulated += value;
    return m_accumulated;
}

} // namespace halvane

#include "shop/wheel_step_filter.h"

#include <QtMath>

namespace halvane {

WheelStepFilter::Decision WheelStepFilter::filter(const QPointF& delta, double yFromTop, bool viewWantsScroll)
{
    if (viewWantsScroll || yFromTop < kTopBandHeight)
        return {Outcome::passToView, 0};
    const double value = qAbs(delta.x()) > qAbs(delta.y()) ? -delta.x() : delta.y();
    const qint64 now = m_clock.nowMs();
    if (qAbs(value) > kMinDelta && (m_lastStepAtMs == 0 || now - m_lastStepAtMs > kMinGapMs)) {
        m_lastStepAtMs = now;
        return {Outcome::stepped, value > 0 ? 1 : -1};
    }
    return {Outcome::consumed, 0};
}

} // namespace halvane

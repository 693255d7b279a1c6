/*
 * Works out an eased number from the ticker's clock whenever it is read, so the frame callback
 * just reports movement and notices the end. A nonzero m_id marks a running ease; at zero the
 * target itself is the value.
 */
#include "ui_kit/clocked_ease.h"

namespace halvane {

ClockedEase::ClockedEase(double initial, AnimationTicker* ticker)
    : m_ticker(ticker ? *ticker : AnimationTicker::shared())
    , m_from(initial)
    , m_target(initial)
{
}

ClockedEase::~ClockedEase() { stop(); }

double ClockedEase::elapsedSeconds() const { return double(m_ticker.nowMs() - m_startMs) / 1000.0; }

double ClockedEase::value() const
{
    return m_id != 0 ? m_curve.valueAt(m_from, m_target, elapsedSeconds()) : m_target;
}

void ClockedEase::stop()
{
    if (m_id != 0)
        m_ticker.remove(m_id);
    m_id = 0;
}

void ClockedEase::setImmediately(double value)
{
    const bool changed = value != this->value();
    stop();
    m_from = m_target = value;
    if (changed && m_onChange)
        m_onChange();
}

void ClockedEase::animateTo(double target, EaseCurve curve)
{
    if (!AnimationTicker::animationsEnabled() || (curve.duration() <= 0.0 && curve.delay() <= 0.0)) {
        setImmediately(target);
        return;
    }
    // Must come first: value() still needs the old target, curve and start time.
    m_from = value();
    m_target = target;
    m_curve = curve;
    m_startMs = m_ticker.nowMs();
    // A retarget keeps the registered callback, which reads the new curve and start time from the
    // members.
    if (m_id != 0)
        return;
    m_id = m_ticker.add([this](double) {
        const bool running = !m_curve.isFinished(elapsedSeconds());
        if (!running)
            m_id = 0;   // value() now reads the target
        if (m_onChange)
            m_onChange();
        return running;
    });
}

} // namespace halvane

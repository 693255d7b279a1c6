/*
 * Moves one number through a step callback registered with the ticker, in either spring or ease
 * mode. The animateTo overloads set up the mode and register if needed; each frame, step advances
 * the value, reports a change and ends the registration by returning false. Velocity is kept when
 * a spring takes over a running ease, so the motion carries on.
 */
#include "ui_kit/animated_value.h"

namespace halvane {

AnimatedValue::AnimatedValue(double initial, AnimationTicker* ticker)
    : m_ticker(ticker ? *ticker : AnimationTicker::shared())
    , m_value(initial)
    , m_target(initial)
{
}

AnimatedValue::~AnimatedValue()
{
    // The registered callback captures this, so it must not outlive the object.
    if (m_id != 0)
        m_ticker.remove(m_id);
}

void AnimatedValue::changed()
{
    if (m_onChange)
        m_onChange();
}

void AnimatedValue::stop()
{
    if (m_id != 0)
        m_ticker.remove(m_id);
    m_id = 0;
    m_mode = Mode::Idle;
    m_pendingDelay = -1.0;
}

void AnimatedValue::setImmediately(double value)
{
    stop();
    m_velocity = 0.0;
    m_target = value;
    if (m_value == value)
        return;
    m_value = value;
    changed();
}

void AnimatedValue::ensureRunning()
{
    if (m_id == 0)
        m_id = m_ticker.add([this](double dt) { return step(dt); });
}

void AnimatedValue::animateTo(double target, Spring::Params params, double delay)
{
    if (!AnimationTicker::animationsEnabled()) {
        setImmediately(target);
        return;
    }
    // A spring already running keeps its position; otherwise it is rebuilt at the current value.
    if (m_mode != Mode::Spring)
        m_spring = Spring(params, m_value);
    m_spring.setParams(params);
    m_spring.setVelocity(m_velocity);
    m_mode = Mode::Spring;
    if (delay > 0.0) {
        m_pendingTarget = target;
        m_pendingDelay = delay;
    } else {
        m_pendingDelay = -1.0;
        m_spring.setTarget(target);
    }
    m_target = target;
    if (m_spring.isSettled() && m_pendingDelay < 0.0)
        return;
    ensureRunning();
}

void AnimatedValue::animateTo(double target, EaseCurve curve)
{
    if (!AnimationTicker::animationsEnabled() || (curve.duration() <= 0.0 && curve.delay() <= 0.0)) {
        setImmediately(target);
        return;
    }
    m_mode = Mode::Ease;
    m_pendingDelay = -1.0;
    m_curve = curve;
    m_from = m_value;
    m_target = target;
    m_elapsed = 0.0;
    ensureRunning();
}

bool AnimatedValue::step(double dt)
{
    const double before = m_value;
    bool running = false;
    if (m_mode == Mode::Spring) {
        running = stepSpring(dt);
    } else if (m_mode == Mode::Ease) {
        running = stepEase(dt);
        // Measured from the distance covered: 0.16 in a frame of 0.016 s is 10 per second.
        if (dt > 0.0 && running)
            m_velocity = (m_value - before) / dt;
    }
    // Cleared before changed, so an onChange that starts a new animation registers under a fresh
    // id; the ticker then erases only the old one.
    if (!running) {
        m_id = 0;
        m_mode = Mode::Idle;
        m_velocity = 0.0;
    }
    if (m_value != before)
        changed();
    return running;
}

bool AnimatedValue::stepSpring(double dt)
{
    if (m_pendingDelay >= 0.0) {
        // With a delay of 0.05 and frames of 0.016 s the remainder goes 0.034, 0.018, 0.002,
        // -0.014, so the fourth frame switches the target.
        m_pendingDelay -= dt;
        if (m_pendingDelay <= 0.0) {
            m_spring.setTarget(m_pendingTarget);
            m_pendingDelay = -1.0;
        }
    }
    m_spring.advance(dt);
    m_value = m_spring.position();
    const bool running = m_pendingDelay >= 0.0 || !m_spring.isSettled();
    if (running)
        m_velocity = m_spring.velocity();
    return running;
}

bool AnimatedValue::stepEase(double dt)
{
    m_elapsed += dt;
    m_value = m_curve.valueAt(m_from, m_target, m_elapsed);
    return !m_curve.isFinished(m_elapsed);
}

} // namespace halvane

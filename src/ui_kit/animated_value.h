#pragma once

#include "ui_kit/animation_ticker.h"
#include "ui_kit/ease_curve.h"
#include "ui_kit/spring.h"

#include <functional>

namespace halvane {

// One number of a view that animates towards targets on the shared ticker.
//
// Use: a member `AnimatedValue m_scale{1.0};`, `m_scale.setOnChange([this] {
// update(); });` in the constructor, then `m_scale.animateTo(0.9,
// EaseCurve::easeOut(0.12))` or `m_scale.animateTo(x, Spring::Params{0.5,
// 0.78})`, and paint with `m_scale.value()`. A spring target given while a
// spring runs keeps position and velocity; an ease starts from the current
// value. With animations off (AnimationTicker::setAnimationsEnabled(false))
// every animateTo jumps to its target at once and calls onChange.
class AnimatedValue final {
public:
    explicit AnimatedValue(double initial = 0.0, AnimationTicker* ticker = nullptr);
    ~AnimatedValue();
    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;

    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    double value() const { return m_value; }
    // The value the running animation ends at (the value itself when idle).
    double target() const { return m_target; }
    double velocity() const { return m_velocity; }
    bool isAnimating() const { return m_id != 0; }

    // Jumps to `value` and stops any animation.
    void setImmediately(double value);
    // A spring towards `target`, starting after `delay` seconds (until then
    // the previous motion goes on).
    void animateTo(double target, Spring::Params params, double delay = 0.0);
    void animateTo(double target, EaseCurve curve);

private:
    enum class Mode { Idle, Spring, Ease };

    bool step(double dt);
    bool stepSpring(double dt);
    bool stepEase(double dt);
    void ensureRunning();
    void stop();
    void changed();

    AnimationTicker& m_ticker;
    std::function<void()> m_onChange;
    Mode m_mode = Mode::Idle;
    AnimationTicker::Id m_id = 0;
    double m_value;
    double m_target;
    double m_velocity = 0.0;
    Spring m_spring;
    double m_pendingTarget = 0.0;
    double m_pendingDelay = -1.0;   // < 0: no pending spring target
    EaseCurve m_curve;
    double m_from = 0.0;
    double m_elapsed = 0.0;
};

} // namespace halvane

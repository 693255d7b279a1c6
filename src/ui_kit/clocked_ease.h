#pragma once

#include "ui_kit/animation_ticker.h"
#include "ui_kit/ease_curve.h"

#include <functional>

namespace halvane {

// A number of a view that eases to each new target over a curve timed by the
// animation ticker's clock, not by its frames. AnimatedValue sums frame steps,
// each capped after a stall, so on a busy machine its eases run slow; this one
// stands at its target once the curve's time is up, however few frames came.
//
// Use: a member `ClockedEase m_fill;`, `m_fill.setOnChange([this] { update(); })`
// (called on every frame while it moves), `m_fill.animateTo(x,
// EaseCurve::easeOut(0.18))` (starts from the value shown now), paint with
// `m_fill.value()`. With animations off every animateTo jumps to its target.
class ClockedEase final {
public:
    explicit ClockedEase(double initial = 0.0, AnimationTicker* ticker = nullptr);
    ~ClockedEase();
    ClockedEase(const ClockedEase&) = delete;
    ClockedEase& operator=(const ClockedEase&) = delete;

    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // Where the curve stands now by the clock.
    double value() const;
    double target() const { return m_target; }
    bool isAnimating() const { return m_id != 0; }

    void setImmediately(double value);
    void animateTo(double target, EaseCurve curve);

private:
    double elapsedSeconds() const;
    void stop();

    AnimationTicker& m_ticker;
    std::function<void()> m_onChange;
    AnimationTicker::Id m_id = 0;
    EaseCurve m_curve;
    double m_from;
    double m_target;
    qint64 m_startMs = 0;
};

} // namespace halvane

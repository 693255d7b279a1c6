#pragma once

namespace halvane {

// A damped spring (mass 1) that moves one number towards a target.
//
// Use: keep a `Spring` per animated number, call `setTarget` whenever the
// goal changes and `advance(dt)` once per frame (the `AnimatedValue` and the
// `AnimationTicker` do both for views). A new target keeps the current
// position and velocity, so a spring that is retargeted every 90 ms during
// rapid flips moves on without a jump or a stop.
//
// `response` is the period in seconds of the undamped oscillation
// (stiffness (2π/response)²); `dampingFraction` is ζ: below 1 the spring
// overshoots, at 1 or above it does not.
class Spring {
public:
    struct Params {
        double response = 0.5;
        double dampingFraction = 0.825;
    };

    // Distance and speed under which a spring counts as settled and snaps.
    static constexpr double kRestDistance = 1e-4;
    static constexpr double kRestSpeed = 1e-3;

    Spring() = default;
    Spring(Params params, double position) : m_params(params), m_position(position), m_target(position) {}

    Params params() const { return m_params; }
    void setParams(Params params) { m_params = params; }

    double position() const { return m_position; }
    double velocity() const { return m_velocity; }
    double target() const { return m_target; }

    // A new goal; position and velocity are kept.
    void setTarget(double target) { m_target = target; }
    // Jumps to `position` at rest (target and position both).
    void reset(double position);
    // Sets the velocity (units per second), for example from a gesture.
    void setVelocity(double velocity) { m_velocity = velocity; }

    // Moves the spring `dt` seconds on the exact solution of the oscillator;
    // snaps to the target once settled.
    void advance(double dt);
    bool isSettled() const { return m_position == m_target && m_velocity == 0.0; }

private:
    Params m_params;
    double m_position = 0.0;
    double m_velocity = 0.0;
    double m_target = 0.0;
};

} // namespace halvane

/*
 * Solves the damped oscillator in closed form for one time step, working on the offset from the
 * target and choosing the formula by damping. How a span of time is cut into steps therefore
 * doesn't change the motion, until the rest test snaps the spring to its target.
 */
#include "ui_kit/spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvane {

void Spring::reset(double position)
{
    m_position = position;
    m_target = position;
    m_velocity = 0.0;
}

void Spring::advance(double dt)
{
    if (isSettled() || dt <= 0.0)
        return;
    // The floor of 1e-3 keeps a zero response from dividing by zero.
    const double omega = 2.0 * std::numbers::pi / std::max(1e-3, m_params.response);
    const double zeta = std::max(0.0, m_params.dampingFraction);
    const double x0 = m_position - m_target;
    const double v0 = m_velocity;
    double x = 0.0;
    double v = 0.0;
    if (zeta < 1.0) {
        const double wd = omega * std::sqrt(1.0 - zeta * zeta);
        const double decay = std::exp(-zeta * omega * dt);
        const double a = x0;
        // Chosen so that the speed at dt = 0 is v0.
        const double b = (v0 + zeta * omega * x0) / wd;
        const double c = std::cos(wd * dt);
        const double s = std::sin(wd * dt);
        x = decay * (a * c + b * s);
        v = decay * ((b * wd - zeta * omega * a) * c - (a * wd + zeta * omega * b) * s);
    } else if (zeta == 1.0) {
        const double decay = std::exp(-omega * dt);
        const double b = v0 + omega * x0;
        x = (x0 + b * dt) * decay;
        v = (b - omega * (x0 + b * dt)) * decay;
    } else {
        const double root = omega * std::sqrt(zeta * zeta - 1.0);
        const double r1 = -zeta * omega + root;
        const double r2 = -zeta * omega - root;
        const double c2 = (v0 - r1 * x0) / (r2 - r1);
        const double c1 = x0 - c2;
        const double e1 = std::exp(r1 * dt);
        const double e2 = std::exp(r2 * dt);
        x = c1 * e1 + c2 * e2;
        v = c1 * r1 * e1 + c2 * r2 * e2;
    }
    const double scale = std::max(1.0, std::abs(m_target));
    // Both must be small, since a spring crossing its target is near it but fast. With target 1000
    // the distance limit is 0.1.
    if (std::abs(x) < kRestDistance * scale && std::abs(v) < kRestSpeed * scale) {
        reset(m_target);
        return;
    }
    m_position = m_target + x;
    m_velocity = v;
}

} // namespace halvane

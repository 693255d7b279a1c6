/*
 * Implements the system clock as one function-local QElapsedTimer, started on the first call to
 * system() and shared by every later caller.
 */
#include "shop/monotonic_clock.h"

#include <QElapsedTimer>

namespace halvane {

namespace {

class SteadyClock final : public MonotonicClock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 elapsedMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

} // namespace

MonotonicClock& MonotonicClock::system()
{
    static SteadyClock clock;
    return clock;
}

} // namespace halvane

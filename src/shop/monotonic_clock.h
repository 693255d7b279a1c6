#pragma once

#include <QtGlobal>

namespace halvane {

// A clock that only moves forward, for measuring spans that a change of the
// wall clock must not stretch or shrink. Tests move a fake one by hand.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;

    // Milliseconds since an arbitrary fixed start.
    virtual qint64 elapsedMs() const = 0;

    // The steady clock of the system.
    static MonotonicClock& system();
};

} // namespace halvane

#pragma once

#include <QDateTime>

namespace halvane {

// "Now", so that tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // The system clock (UTC).
    static Clock& system();
};

} // namespace halvane

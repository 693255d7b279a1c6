#pragma once

#include <QHash>
#include <QString>

namespace halvane {

class Clock;

// Remembers cover addresses whose last download failed, so that a view that
// redraws many times a second does not ask the peer again each time: after a
// failure the address waits a minute, each further failure doubles the wait
// up to an hour, and a success forgets the address.
class CoverBackoff final {
public:
    static constexpr qint64 kFirstDelayMs = 60'000;
    static constexpr qint64 kMaxDelayMs = 3'600'000;

    explicit CoverBackoff(Clock& clock) : m_clock(clock) {}

    // True while `address` must not be requested.
    bool isWaiting(const QString& address) const;

    void recordFailure(const QString& address);
    void recordSuccess(const QString& address) { m_entries.remove(address); }

private:
    struct Entry {
        qint64 retryAtMs = 0;
        qint64 delayMs = 0;
    };

    Clock& m_clock;
    QHash<QString, Entry> m_entries;
};

} // namespace halvane

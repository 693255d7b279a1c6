#pragma once

#include "platform/clock.h"
#include "platform/scheduler.h"

#include <QTimeZone>
#include <QPointer>

#include <map>

namespace halvane::test {

// Virtual time for tests: timers fire only when the test advances the clock,
// in order of their due time, with the clock set to each timer's due time.
class ManualScheduler final : public Scheduler, public Clock {
public:
    explicit ManualScheduler(QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc()));

    TimerId singleShot(int delayMs, QObject* context, std::function<void()> action) override;
    TimerId repeating(int intervalMs, QObject* context, std::function<void()> action) override;
    void cancel(TimerId id) override;
    bool isActive(TimerId id) const override;

    QDateTime now() const override { return m_now; }

    // Moves time forward, firing every timer due on the way.
    void advance(int ms);
    // Fires whatever is due now (timers of zero delay).
    void runDue() { advance(0); }
    // Timers that can still fire (those whose context is gone never do).
    int pendingCount() const;

private:
    struct Entry {
        qint64 due;
        int interval;   // 0 for one-shot timers
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> action;
    };

    TimerId add(int delayMs, int interval, QObject* context, std::function<void()> action);

    QDateTime m_now;
    std::map<TimerId, Entry> m_timers;
    TimerId m_nextId = 0;
};

} // namespace halvane::test

/*
 * Replaces real timers with a clock that moves only when the test calls advance(), which runs the
 * due actions on the caller's thread in order of time. Single-shot and repeating timers share one
 * table, told apart by an interval of zero.
 */
#include "support/manual_scheduler.h"

#include <algorithm>

namespace halvane::test {

ManualScheduler::ManualScheduler(QDateTime start)
    : m_now(std::move(start))
{
}

Scheduler::TimerId ManualScheduler::add(int delayMs, int interval, QObject* context, std::function<void()> action)
{
    const TimerId id = ++m_nextId;
    // Whether a context was given is kept apart from the pointer, which turns null when the object
    // dies; that tells an orphaned timer from one that never had a context.
    m_timers.emplace(id, Entry{m_now.toMSecsSinceEpoch() + qMax(0, delayMs), interval, context != nullptr,
                               QPointer<QObject>(context), std::move(action)});
    return id;
}

Scheduler::TimerId ManualScheduler::singleShot(int delayMs, QObject* context, std::function<void()> action)
{
    return add(delayMs, 0, context, std::move(action));
}

Scheduler::TimerId ManualScheduler::repeating(int intervalMs, QObject* context, std::function<void()> action)
{
    // At least 1, because an interval of zero would mark the timer as single-shot.
    const int interval = qMax(1, intervalMs);
    return add(interval, interval, context, std::move(action));
}

void ManualScheduler::cancel(TimerId id)
{
    m_timers.erase(id);
}

bool ManualScheduler::isActive(TimerId id) const
{
    return m_timers.count(id) != 0;
}

int ManualScheduler::pendingCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(),
                             [](const auto& timer) { return !timer.second.hasContext || timer.second.context; }));
}

void ManualScheduler::advance(int ms)
{
    const qint64 target = m_now.toMSecsSinceEpoch() + qMax(0, ms);
    for (;;) {
        // The earliest due timer; ties fire in the order they were made.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        const TimerId id = next->first;
        Entry& entry = next->second;
        m_now = QDateTime::fromMSecsSinceEpoch(qMax(m_now.toMSecsSinceEpoch(), entry.due), QTimeZone::utc());
        if (entry.hasContext && !entry.context) {
            m_timers.erase(id);
            continue;
        }
        // Copied, and the timer moved on or erased, before the call, since the action may cancel
        // its own timer or add others. A 100 ms repeat under advance(250) fires at 100 and 200 and
        // is next due at 300.
        std::function<void()> action = entry.action;
        if (entry.interval > 0)
            entry.due += entry.interval;
        else
            m_timers.erase(id);
        action();
    }
    m_now = QDateTime::fromMSecsSinceEpoch(target, QTimeZone::utc());
}

} // namespace halvane::test

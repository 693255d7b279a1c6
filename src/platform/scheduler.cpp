/*
 * Runs delayed actions on QTimer objects kept in a map by id, and builds the coroutine pause and
 * the owning handle on the same interface. start() makes the timer for both kinds, and cancel() is
 * the one way out of the map, whether called by a user, by a one-shot that fires or by a destroyed
 * context.
 */
#include "platform/scheduler.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace halvane {

namespace {

class SleepAwaiter {
public:
    SleepAwaiter(Scheduler& scheduler, int delayMs) : m_scheduler(scheduler), m_delayMs(delayMs) {}

    // Even a delay of 0 suspends and resumes from the scheduler.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_scheduler.singleShot(m_delayMs, nullptr, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}

private:
    Scheduler& m_scheduler;
    int m_delayMs;
};

class TimerScheduler final : public Scheduler {
public:
    TimerId singleShot(int delayMs, QObject* context, std::function<void()> action) override
    {
        return start(delayMs, true, context, std::move(action));
    }

    TimerId repeating(int intervalMs, QObject* context, std::function<void()> action) override
    {
        // At least 1 ms, as a QTimer with interval 0 fires on every pass of the event loop.
        return start(qMax(1, intervalMs), false, context, std::move(action));
    }

    void cancel(TimerId id) override
    {
        if (QTimer* timer = m_timers.take(id)) {
            timer->stop();
            // Deleted later because cancel() may run inside this timer's own timeout handler.
            timer->deleteLater();
        }
    }

    bool isActive(TimerId id) const override { return m_timers.contains(id); }

private:
    TimerId start(int delayMs, bool once, QObject* context, std::function<void()> action)
    {
        // Ids start at 1, which leaves 0 for a TimerHandle without a timer.
        const TimerId id = ++m_nextId;
        auto* timer = new QTimer;
        timer->setSingleShot(once);
        timer->setTimerType(Qt::PreciseTimer);
        QPointer<QObject> guard(context);
        // Remembered apart from the guard, which is null both for no context and for a destroyed
        // one.
        const bool hasContext = context != nullptr;
        if (hasContext)
            QObject::connect(context, &QObject::destroyed, timer, [this, id] { cancel(id); });
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, once, guard, hasContext, action] {
            // Cancelled before the action runs, so the action already sees its id as inactive.
            if (once)
                cancel(id);
            if (hasContext && !guard)
                return;
            action();
        });
        m_timers.insert(id, timer);
        timer->start(qMax(0, delayMs));
        return id;
    }

    QHash<TimerId, QTimer*> m_timers;
    TimerId m_nextId = 0;
};

} // namespace

QCoro::Task<> Scheduler::sleep(int delayMs)
{
    co_await SleepAwaiter(*this, delayMs);
}

Scheduler& Scheduler::system()
{
    static TimerScheduler scheduler;
    return scheduler;
}

void TimerHandle::startSingleShot(int delayMs, std::function<void()> action)
{
    stop();
    m_id = m_scheduler->singleShot(delayMs, nullptr, std::move(action));
}

void TimerHandle::startRepeating(int intervalMs, std::function<void()> action)
{
    stop();
    m_id = m_scheduler->repeating(intervalMs, nullptr, std::move(action));
}

void TimerHandle::stop()
{
    if (m_id != 0) {
        m_scheduler->cancel(m_id);
        m_id = 0;
    }
}

bool TimerHandle::isActive() const
{
    // A fired one-shot leaves its id in the handle, so the scheduler is asked too.
    return m_id != 0 && m_scheduler->isActive(m_id);
}

} // namespace halvane

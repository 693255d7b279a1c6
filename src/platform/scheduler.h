#pragma once

#include <QObject>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <functional>

namespace halvane {

// One-shot and repeating timers on the GUI thread, and an awaitable pause for
// coroutines. Production runs on QTimer; tests use a manual scheduler that
// moves virtual time, so nothing sleeps for real.
class Scheduler {
public:
    using TimerId = quint64;

    virtual ~Scheduler() = default;

    // Runs `action` once after `delayMs`, unless cancelled first or unless
    // `context` (when given) is destroyed first.
    virtual TimerId singleShot(int delayMs, QObject* context, std::function<void()> action) = 0;

    // Runs `action` every `intervalMs` until cancelled or `context` is destroyed.
    virtual TimerId repeating(int intervalMs, QObject* context, std::function<void()> action) = 0;

    virtual void cancel(TimerId id) = 0;
    virtual bool isActive(TimerId id) const = 0;

    // Resumes the awaiting coroutine after `delayMs`. The coroutine always
    // resumes; one that belongs to an object checks that the object (and its
    // own generation of work) is still current after the pause.
    QCoro::Task<> sleep(int delayMs);

    // The QTimer-backed scheduler of the application.
    static Scheduler& system();
};

// Owns at most one timer of a scheduler and cancels it when restarted or
// destroyed, so an object's pending timer never outlives the object.
class TimerHandle final {
public:
    explicit TimerHandle(Scheduler& scheduler) : m_scheduler(&scheduler) {}
    ~TimerHandle() { stop(); }
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;

    void startSingleShot(int delayMs, std::function<void()> action);
    void startRepeating(int intervalMs, std::function<void()> action);
    void stop();
    bool isActive() const;

private:
    Scheduler* m_scheduler;
    Scheduler::TimerId m_id = 0;
};

} // namespace halvane

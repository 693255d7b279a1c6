/*
 * Decides by counters which sync and which retry are current. Starting or cancelling raises a
 * number, and older work finds its own number outdated at its next check instead of being stopped
 * from outside.
 */
#include "library/library_sync_runner.h"

#include <QPointer>

namespace halvane {

LibrarySyncRunner::LibrarySyncRunner(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

LibrarySyncRunner::~LibrarySyncRunner() = default;

LibrarySyncRunner::Ticket LibrarySyncRunner::begin(quint64 session)
{
    cancelRetry();
    return {++m_run, session};
}

bool LibrarySyncRunner::isCurrent(const Ticket& ticket, quint64 session) const
{
    return ticket.run == m_run && ticket.session == session;
}

void LibrarySyncRunner::startRetry(IsCurrent wanted, Attempt attempt)
{
    cancelRetry();
    m_retryRunning = true;
    runRetry(m_retryRun, std::move(wanted), std::move(attempt));
}

void LibrarySyncRunner::cancelRetry()
{
    ++m_retryRun;
    m_retryRunning = false;
}

QCoro::Task<> LibrarySyncRunner::runRetry(quint64 retry, IsCurrent wanted, Attempt attempt)
{
    const QPointer<LibrarySyncRunner> self(this);
    Scheduler& scheduler = m_scheduler;
    // Tests the guarded pointer first, as the runner may be destroyed during a wait.
    const IsCurrent isCurrent = [self, retry, wanted] { return self && self->m_retryRun == retry && wanted(); };
    bool over = false;
    for (int i = 0; i < kRetryAttempts && !over; ++i) {
        // Waiting comes first: the first attempt starts after 4 seconds, and ten take at least 40.
        co_await scheduler.sleep(kRetryIntervalMs);
        if (!isCurrent())
            break;
        const QCoro::Task<bool> step = attempt(isCurrent);
        over = co_await step;
    }
    // A replaced retry must leave the flag alone, since it now belongs to its successor.
    if (self && retry == self->m_retryRun)
        self->m_retryRunning = false;
}

} // namespace halvane

#pragma once

#include "platform/scheduler.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace halvane {

// The bookkeeping behind the record store's syncs: one sync at a time, each
// accepted sync holding a ticket whose results apply only while it is the
// newest sync of the current session, and the cloud-library retry that looks
// again a few times after a sync found (almost) nothing. The store publishes
// the state; the runner only decides which work is still current. A newer
// sync ends a running retry. GUI thread.
class LibrarySyncRunner final : public QObject {
public:
    static constexpr int kRetryIntervalMs = 4000;
    static constexpr int kRetryAttempts = 10;

    // One accepted sync.
    struct Ticket {
        quint64 run;
        quint64 session;
    };

    // Whether a retry attempt may still apply its result (false once the
    // retry was cancelled, replaced or its runner is gone).
    using IsCurrent = std::function<bool()>;
    // One retry attempt; true when the retry is over. It checks `isCurrent`
    // after each of its awaits and touches nothing once that is false.
    using Attempt = std::function<QCoro::Task<bool>(IsCurrent isCurrent)>;

    explicit LibrarySyncRunner(Scheduler& scheduler, QObject* parent = nullptr);
    ~LibrarySyncRunner() override;

    // Accepts a new sync under `session`; earlier tickets stop being current
    // and a running retry ends.
    Ticket begin(quint64 session);
    // `ticket` is the newest sync and `session` is still its session.
    bool isCurrent(const Ticket& ticket, quint64 session) const;
    // `ticket` is the newest sync (it may end the syncing state).
    bool isNewest(const Ticket& ticket) const { return ticket.run == m_run; }
    // Ends the running sync: every ticket issued so far stops being current.
    void abandon() { ++m_run; }

    // Runs `attempt` every kRetryIntervalMs, at most kRetryAttempts times,
    // while `wanted` holds; replaces a running retry.
    void startRetry(IsCurrent wanted, Attempt attempt);
    void cancelRetry();
    bool isRetryRunning() const { return m_retryRunning; }

private:
    QCoro::Task<> runRetry(quint64 retry, IsCurrent wanted, Attempt attempt);

    Scheduler& m_scheduler;
    quint64 m_run = 0;        // the newest accepted sync
    quint64 m_retryRun = 0;   // the current retry; older ones stop at their next step
    bool m_retryRunning = false;
};

} // namespace halvane

/*
 * A copyable handle through which a sync body reaches its host. Beginning a run obtains a ticket
 * from the host, and every later call first looks up the host, doing nothing when that has been
 * destroyed. The setters and shelve() do not check the ticket themselves, so a body must ask
 * goesOn() after an await before it writes results. The posting methods carry a copy of the run to
 * the host's thread and check the ticket there.
 */
#include "library/library_sync_run.h"

#include "library/record_library_store.h"

namespace halvane {

// A host that is no QObject leaves the guarded pointer null from the start; the flag tells that
// apart from a QObject host destroyed later.
LibrarySyncRun::LibrarySyncRun(LibrarySyncHost& host, LibrarySyncHost::Ticket ticket)
    : m_host(&host)
    , m_lifetime(dynamic_cast<QObject*>(&host))
    , m_followsLifetime(m_lifetime != nullptr)
    , m_ticket(ticket)
{
}

LibrarySyncRun LibrarySyncRun::begin(LibrarySyncHost& host, const QString& connectingText,
                                     std::function<void()> whenAbandoned)
{
    const LibrarySyncHost::Ticket ticket = host.beginSync(std::move(whenAbandoned));
    host.setSyncProgressText(connectingText);
    return {host, ticket};
}

LibrarySyncHost* LibrarySyncRun::host() const
{
    return m_followsLifetime && !m_lifetime ? nullptr : m_host;
}

bool LibrarySyncRun::isCurrent() const
{
    LibrarySyncHost* host = this->host();
    return host && host->isCurrentSync(m_ticket);
}

bool LibrarySyncRun::goesOn() const
{
    LibrarySyncHost* host = this->host();
    if (!host)
        return false;
    if (host->isCurrentSync(m_ticket))
        return true;
    // The host is still there but the ticket is stale, for instance after a session change, so the
    // syncing state is released here and the body only has to return.
    host->finishSync(m_ticket);
    return false;
}

RecordLibraryStore* LibrarySyncRun::store() const
{
    return qobject_cast<RecordLibraryStore*>(m_lifetime.data());
}

void LibrarySyncRun::setProgressText(const QString& text) const
{
    if (LibrarySyncHost* host = this->host())
        host->setSyncProgressText(text);
}

void LibrarySyncRun::post(std::function<void(const LibrarySyncRun&)> action) const
{
    // Only a QObject host can receive posted work; for any other host the action is dropped.
    QObject* target = m_lifetime.data();
    if (!target)
        return;
    QMetaObject::invokeMethod(
        target,
        [run = *this, action] {
            // Checked on delivery, not when posting: the sync may have ended or been replaced
            // while the call waited in the event queue.
            LibrarySyncHost* host = run.host();
            if (host && host->isSyncing() && host->isCurrentSync(run.m_ticket))
                action(run);
        },
        Qt::QueuedConnection);
}

void LibrarySyncRun::postProgressText(const QString& text) const
{
    post([text](const LibrarySyncRun& run) { run.setProgressText(text); });
}

void LibrarySyncRun::setProgress(const LibrarySyncProgress& progress) const
{
    if (LibrarySyncHost* host = this->host())
        host->setSyncProgress(progress);
}

void LibrarySyncRun::postProgress(const LibrarySyncProgress& progress, const QString& text) const
{
    // One posted action for both, so the numbers and their text change in the same event.
    post([progress, text](const LibrarySyncRun& run) {
        run.setProgress(progress);
        run.setProgressText(text);
    });
}

void LibrarySyncRun::setProgressFraction(double fraction) const
{
    if (LibrarySyncHost* host = this->host())
        host->setSyncProgressFraction(fraction);
}

QString LibrarySyncRun::adoptPlaylists(const QList<NetEasePlaylistSummary>& fetched,
                                       const std::optional<QString>& requestedPlaylistId, const QString& fallback) const
{
    LibrarySyncHost* host = this->host();
    // With the host gone the caller gets an empty id, not the fallback.
    return host ? host->adoptPlaylists(fetched, requestedPlaylistId, fallback) : QString();
}

void LibrarySyncRun::setPlaylists(const QList<NetEasePlaylistSummary>& playlists) const
{
    if (LibrarySyncHost* host = this->host())
        host->setPlaylists(playlists);
}

void LibrarySyncRun::setSelectedPlaylistId(const QString& id) const
{
    if (LibrarySyncHost* host = this->host())
        host->setSelectedPlaylistId(id);
}

void LibrarySyncRun::shelve(const QList<LibraryTrack>& tracks, const ShelvedText& text) const
{
    if (LibrarySyncHost* host = this->host())
        host->shelveTracks(tracks, text);
}

void LibrarySyncRun::finish() const
{
    if (LibrarySyncHost* host = this->host())
        host->finishSync(m_ticket);
}

void LibrarySyncRun::fail(const QString& text) const
{
    if (LibrarySyncHost* host = this->host())
        host->failSync(m_ticket, text);
}

} // namespace halvane

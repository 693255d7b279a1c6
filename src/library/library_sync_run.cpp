#include "library/library_sync_run.h"

#include "library/record_library_store.h"

namespace halvane {

LibrarySyncRun::LibrarySyncRun(RecordLibraryStore& store, quint64 run, quint64 session)
    : m_store(&store)
    , m_run(run)
    , m_session(session)
{
}

LibrarySyncRun LibrarySyncRun::begin(RecordLibraryStore& store, const QString& connectingText)
{
    const RecordLibraryStore::SyncTicket ticket = store.beginSync();
    store.setSyncProgressText(connectingText);
    return {store, ticket.run, ticket.session};
}

bool LibrarySyncRun::isCurrent() const
{
    return m_store && m_store->isCurrentSync({m_run, m_session});
}

bool LibrarySyncRun::goesOn() const
{
    return RecordLibraryStore::goesOn(m_store, {m_run, m_session});
}

void LibrarySyncRun::setProgressText(const QString& text) const
{
    if (m_store)
        m_store->setSyncProgressText(text);
}

void LibrarySyncRun::postProgressText(const QString& text) const
{
    RecordLibraryStore::postWhileSyncing(m_store, {m_run, m_session},
                                         [text](RecordLibraryStore& store) { store.setSyncProgressText(text); });
}

QString LibrarySyncRun::adoptPlaylists(const QList<NetEasePlaylistSummary>& fetched,
                                       const std::optional<QString>& requestedPlaylistId, const QString& fallback) const
{
    return m_store ? m_store->adoptPlaylists(fetched, requestedPlaylistId, fallback) : QString();
}

void LibrarySyncRun::setPlaylists(const QList<NetEasePlaylistSummary>& playlists) const
{
    if (m_store)
        m_store->setPlaylists(playlists);
}

void LibrarySyncRun::setSelectedPlaylistId(const QString& id) const
{
    if (m_store)
        m_store->setSelectedPlaylistId(id);
}

void LibrarySyncRun::shelve(const QList<LibraryTrack>& tracks, const ShelvedText& text) const
{
    if (m_store)
        m_store->shelveTracks(tracks, text);
}

void LibrarySyncRun::finish() const
{
    if (m_store)
        m_store->finishSync({m_run, m_session});
}

void LibrarySyncRun::fail(const QString& text) const
{
    if (m_store)
        m_store->failSync({m_run, m_session}, text);
}

} // namespace halvane

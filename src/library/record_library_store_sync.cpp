// The library sync of the record store: when the shelf is refreshed, the
// switch and disconnect of sources, one sync at a time, and the retry a
// source starts when its cloud library came back short.
#include "library/record_library_store.h"

#include "library/library_source.h"
#include "library/library_sources.h"
#include "library/library_sync_texts.h"
#include "library/local_folder_import.h"
#include "platform/clock.h"
#include "platform/scheduler.h"
#include "library/now_playing_target.h"
#include "model/library_backend_traits.h"

#include <QFile>
#include <QPointer>
#include <QSettings>

#include <utility>

namespace halvane {

namespace {

std::function<QString(qsizetype, qsizetype)> shelvedWith(const QString& prefix)
{
    return [prefix](qsizetype tracks, qsizetype records) { return LibrarySyncTexts::shelved(prefix, tracks, records); };
}

} // namespace

// --- when the shelf is refreshed

void RecordLibraryStore::refreshSessionIfNeeded()
{
    if (deferWhileLoading([this] { refreshSessionIfNeeded(); }))
        return;
    const bool hasChosenSource = m_preferences.contains(QLatin1String(kBackendPreferenceKey));
    if (!m_tracks.isEmpty()) {
        if (!traitsOf(m_backend).resyncsCachedShelfOncePerRun || m_hasRefreshedSession)
            return;
        m_hasRefreshedSession = true;
        syncLibrary(m_selectedPlaylistId.isEmpty() ? std::nullopt : std::optional(m_selectedPlaylistId));
        return;
    }
    if (hasChosenSource)
        syncLibrary();
}

// --- switch and disconnect

void RecordLibraryStore::switchBackend(LibraryBackend backend)
{
    if (backend == m_backend) {
        // A disconnect forgets the choice but leaves the source active.
        rememberBackend();
    } else {
        source().pauseWhenLeft();
        m_nowPlaying.setIsPlaying(false);
        // Work of the source being left ends here; what it still delivers is dropped.
        cancelCloudRetry();
        setBackend(backend);
        abandonRunningSync();
        setSyncFailed(false);
        rememberBackend();
        setTracks({});
        setPlaylists({});
        // One source's playlist id and album shelves mean nothing to another;
        // the new source's cache brings its own.
        setSelectedPlaylistId({});
        setCustomGenres({});
        setSelectedGenre(GenreShelf::all);
        setSelectedArtistFilter(std::nullopt);
        setPlayingTrackId(std::nullopt);
        setPlayingAlbumId(std::nullopt);
        setPlayingTrackIndexInAlbum(0);
        loadCache();
    }
    if (m_tracks.isEmpty())
        syncLibrary();
}

void RecordLibraryStore::rememberBackend()
{
    m_preferences.setValue(QLatin1String(kBackendPreferenceKey), rawValue(m_backend));
}

void RecordLibraryStore::disconnectCurrentBackend()
{
    cancelCloudRetry();
    // Everything still under way for this source is dropped from here on,
    // so nothing writes the cache file back after it is deleted.
    abandonLoading();
    startNewSession();
    abandonRunningSync();

    source().stopWhenDisconnected();
    m_nowPlaying.setIsPlaying(false);

    removeCacheFile();
    m_preferences.remove(QLatin1String(kBackendPreferenceKey));
    setTracks({});
    setPlaylists({});
    setSelectedPlaylistId({});
    setPlayingTrackId(std::nullopt);
    setPlayingAlbumId(std::nullopt);
    setPlayingTrackIndexInAlbum(0);
    setSyncProgressText({});
    setSyncFailed(false);
    setLastSyncedAt(std::nullopt);
}

// --- one sync at a time

QString RecordLibraryStore::choosePlaylist(const std::optional<QString>& requested, const QString& selected,
                                          const QString& fallback)
{
    if (requested)
        return *requested;
    return selected.isEmpty() ? fallback : selected;
}

RecordLibraryStore::SyncTicket RecordLibraryStore::beginSync(std::function<void()> whenAbandoned)
{
    setIsSyncing(true);
    setSyncFailed(false);
    m_failureFromSource = false;
    m_whenSyncAbandoned = std::move(whenAbandoned);
    return m_syncRunner.begin(m_session);
}

bool RecordLibraryStore::isCurrentSync(const SyncTicket& ticket) const
{
    return m_syncRunner.isCurrent(ticket, m_session);
}

QString RecordLibraryStore::adoptPlaylists(const QList<NetEasePlaylistSummary>& fetched,
                                           const std::optional<QString>& requestedPlaylistId, const QString& fallback)
{
    if (!fetched.isEmpty())
        setPlaylists(fetched);
    const QString chosen = choosePlaylist(requestedPlaylistId, m_selectedPlaylistId, fallback);
    setSelectedPlaylistId(chosen);
    return chosen;
}

void RecordLibraryStore::finishSync(const SyncTicket& ticket)
{
    if (!m_syncRunner.isNewest(ticket))
        return;
    m_whenSyncAbandoned = nullptr;
    setIsSyncing(false);
}

void RecordLibraryStore::failSync(const SyncTicket& ticket, const QString& text)
{
    if (!isCurrentSync(ticket))
        return;
    setSyncProgressText(text);
    setSyncFailed(true);
    finishSync(ticket);
}

void RecordLibraryStore::showSourceFailure(const QString& text)
{
    if (m_isSyncing)
        return;
    setSyncProgressText(text);
    setSyncFailed(true);
    m_failureFromSource = true;
}

void RecordLibraryStore::abandonRunningSync()
{
    if (!m_isSyncing)
        return;
    m_syncRunner.abandon();
    // The running sync's own work (the local scan) stops too.
    if (const std::function<void()> stop = std::exchange(m_whenSyncAbandoned, nullptr))
        stop();
    setIsSyncing(false);
}

// --- the local source's folder import

void RecordLibraryStore::chooseLocalFolderAndSync(bool replace)
{
    m_localImport.chooseFolderAndSync(*this, replace);
}

void RecordLibraryStore::cancelLocalImport()
{
    m_localImport.cancelImport(*this);
}

void RecordLibraryStore::syncLibrary(const std::optional<QString>& playlistId)
{
    if (deferWhileLoading([this, playlistId] { syncLibrary(playlistId); }))
        return;
    if (m_isSyncing)
        return;
    source().startSync(*this, playlistId);
}

void RecordLibraryStore::shelveTracks(const QList<LibraryTrack>& tracks, const ShelvedText& text)
{
    // The source whose shelf this is opens at the next start, whichever way
    // it was reached.
    rememberBackend();
    setTracks(tracks);
    setLastSyncedAt(m_clock.now());
    saveCache();
    setSyncProgressText(text(tracks.size(), m_shelf.allDisplayItems.size()));
    startGenreEnrichment();
}

// --- the cloud-library retry

void RecordLibraryStore::startCloudRetry(LibrarySource& source, int baselineCount, const QString& playlistId,
                                         const QString& shelvedPrefix)
{
    const QPointer<RecordLibraryStore> self(this);
    const quint64 session = m_session;
    const LibraryBackend backend = source.backend();
    // The retry is wanted while the same playlist of the source stays chosen.
    auto wanted = [self, session, backend, playlistId] {
        return self && self->m_session == session && self->m_backend == backend
               && self->m_selectedPlaylistId == playlistId;
    };
    auto attempt = [this, &source, baselineCount, playlistId, shelvedPrefix](LibrarySyncRunner::IsCurrent isCurrent) {
        return cloudRetryAttempt(source, std::move(isCurrent), baselineCount, playlistId, shelvedPrefix);
    };
    m_syncRunner.startRetry(std::move(wanted), std::move(attempt));
}

void RecordLibraryStore::cancelCloudRetry()
{
    m_syncRunner.cancelRetry();
}

QCoro::Task<bool> RecordLibraryStore::cloudRetryAttempt(LibrarySource& source, LibrarySyncRunner::IsCurrent isCurrent,
                                                        int baselineCount, QString playlistId, QString shelvedPrefix)
{
    const QList<NetEasePlaylistSummary> playlists = co_await source.fetchPlaylists();
    if (!isCurrent())
        co_return true;
    const QCoro::Task<QList<LibraryTrack>> fetch = source.fetchTracks(playlistId);
    const QList<LibraryTrack> tracks = co_await fetch;
    if (!isCurrent())
        co_return true;
    if (tracks.size() <= baselineCount)
        co_return false;
    if (!playlists.isEmpty())
        setPlaylists(playlists);
    shelveTracks(tracks, shelvedWith(shelvedPrefix));
    co_return true;
}

} // namespace halvane

// The library sync of the record store: when the shelf is refreshed, the
// switch and disconnect of sources, and the Apple Music, Spotify and NetEase
// sync bodies with the Apple Music cloud-library retry.
#include "library/record_library_store.h"

#include "library/library_sync_texts.h"
#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_library_sync.h"
#include "platform/clock.h"
#include "platform/scheduler.h"
#include "sources/netease/netease_cli.h"
#include "playback/now_playing_target.h"
#include "sources/apple_music/apple_music_source.h"
#include "sources/local/local_music_source.h"
#include "sources/spotify/spotify_source.h"

#include <QFile>
#include <QPointer>
#include <QSettings>

namespace halvane {

namespace {

NetEaseCliClient& standardNetEaseClient()
{
    static NetEaseCliClient client;
    return client;
}

std::function<QString(qsizetype, qsizetype)> shelvedWith(const QString& prefix)
{
    return [prefix](qsizetype tracks, qsizetype records) { return LibrarySyncTexts::shelved(prefix, tracks, records); };
}

} // namespace

// --- when the shelf is refreshed

void RecordLibraryStore::refreshSessionIfNeeded()
{
    const bool hasChosenSource = m_preferences.contains(QLatin1String(kBackendPreferenceKey));
    if (!m_tracks.isEmpty()) {
        if (m_backend != LibraryBackend::appleMusic || m_hasRefreshedAppleSession)
            return;
        m_hasRefreshedAppleSession = true;
        syncLibrary(m_selectedPlaylistId.isEmpty() ? std::nullopt : std::optional(m_selectedPlaylistId));
        return;
    }
    if (hasChosenSource)
        syncLibrary();
}

// --- switch and disconnect

void RecordLibraryStore::switchBackend(LibraryBackend backend)
{
    if (backend != m_backend) {
        pauseSourceBeingLeft();
        if (NowPlayingTarget* controller = NowPlayingTarget::current())
            controller->setIsPlaying(false);
        // Work of the source being left ends here; what it still delivers is dropped.
        cancelAppleCloudRetry();
        setBackend(backend);
        abandonRunningSync();
        m_preferences.setValue(QLatin1String(kBackendPreferenceKey), rawValue(backend));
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

void RecordLibraryStore::pauseSourceBeingLeft()
{
    NowPlayingTarget* controller = NowPlayingTarget::current();
    switch (m_backend) {
    case LibraryBackend::localFiles:
        if (m_localMusic.isPlaying())
            m_localMusic.pause();
        break;
    case LibraryBackend::netease:
        if (controller && controller->isPlaying())
            NetEaseCLI::shared().runDetached(NcmCliCommands::pause());
        break;
    case LibraryBackend::spotify:
        if (m_spotify.isPlaying()) {
            if (controller)
                controller->sendSpotifyCommand(QStringLiteral("pause"));
            m_spotify.setIsPlaying(false);
        }
        break;
    case LibraryBackend::appleMusic:
        if (m_appleMusic.isPlaying())
            m_appleMusic.pause();
        break;
    }
}

void RecordLibraryStore::disconnectCurrentBackend()
{
    cancelAppleCloudRetry();
    // Everything still under way for this source is dropped from here on,
    // so nothing writes the cache file back after it is deleted.
    startNewSession();
    abandonRunningSync();

    NowPlayingTarget* controller = NowPlayingTarget::current();
    switch (m_backend) {
    case LibraryBackend::localFiles:
        m_localMusic.resetLibrary();
        break;
    case LibraryBackend::netease:
    case LibraryBackend::spotify:
        if (controller && controller->isPlaying())
            controller->togglePlayPause();
        if (m_backend == LibraryBackend::spotify)
            m_spotify.disconnect();
        break;
    case LibraryBackend::appleMusic:
        if (m_appleMusic.isPlaying()) {
            [](AppleMusicSource& source) -> QCoro::Task<> { co_await source.togglePlayPause(); }(m_appleMusic);
        }
        break;
    }
    if (controller)
        controller->setIsPlaying(false);

    removeCacheFile();
    m_preferences.remove(QLatin1String(kBackendPreferenceKey));
    setTracks({});
    setPlaylists({});
    setSelectedPlaylistId({});
    setPlayingTrackId(std::nullopt);
    setPlayingAlbumId(std::nullopt);
    setPlayingTrackIndexInAlbum(0);
    setSyncProgressText({});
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

RecordLibraryStore::SyncTicket RecordLibraryStore::beginSync()
{
    cancelAppleCloudRetry();
    setIsSyncing(true);
    return {++m_syncRun, m_session};
}

bool RecordLibraryStore::isCurrentSync(const SyncTicket& ticket) const
{
    return ticket.run == m_syncRun && ticket.session == m_session;
}

void RecordLibraryStore::postWhileSyncing(QPointer<RecordLibraryStore> store, SyncTicket ticket,
                                          std::function<void(RecordLibraryStore&)> action)
{
    QObject* target = store.data();
    if (!target)
        return;
    QMetaObject::invokeMethod(
        target,
        [store, ticket, action] {
            if (store && store->m_isSyncing && store->isCurrentSync(ticket))
                action(*store);
        },
        Qt::QueuedConnection);
}

bool RecordLibraryStore::goesOn(const QPointer<RecordLibraryStore>& self, const SyncTicket& ticket)
{
    if (!self)
        return false;
    if (self->isCurrentSync(ticket))
        return true;
    self->finishSync(ticket);
    return false;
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
    if (ticket.run == m_syncRun)
        setIsSyncing(false);
}

void RecordLibraryStore::abandonRunningSync()
{
    if (!m_isSyncing)
        return;
    ++m_syncRun;
    if (m_localScans.isBusy())
        m_localMusic.cancelScan();
    setIsSyncing(false);
}

void RecordLibraryStore::syncLibrary(const std::optional<QString>& playlistId)
{
    if (m_isSyncing)
        return;
    switch (m_backend) {
    case LibraryBackend::localFiles:
        startLocalImport(playlistId);
        return;
    case LibraryBackend::spotify: {
        const SyncTicket ticket = beginSync();
        setSyncProgressText(LibrarySyncTexts::spotifyConnecting);
        syncSpotifyLibrary(ticket, playlistId);
        return;
    }
    case LibraryBackend::netease: {
        const SyncTicket ticket = beginSync();
        setSyncProgressText(LibrarySyncTexts::netEaseConnecting);
        syncNetEaseLibrary(ticket, playlistId);
        return;
    }
    case LibraryBackend::appleMusic: {
        const SyncTicket ticket = beginSync();
        setSyncProgressText(LibrarySyncTexts::appleConnecting);
        syncAppleMusicLibrary(ticket, playlistId);
        return;
    }
    }
}

void RecordLibraryStore::shelveTracks(const QList<LibraryTrack>& tracks, const ShelvedText& text)
{
    setTracks(tracks);
    setLastSyncedAt(m_clock.now());
    saveCache();
    setSyncProgressText(text(tracks.size(), m_shelf.allDisplayItems.size()));
    startGenreEnrichment();
}

// --- Apple Music

QCoro::Task<> RecordLibraryStore::syncAppleMusicLibrary(SyncTicket ticket, std::optional<QString> requestedPlaylistId)
{
    const QPointer<RecordLibraryStore> self(this);
    const QList<NetEasePlaylistSummary> playlists = co_await m_appleMusic.fetchPlaylists();
    if (!goesOn(self, ticket))
        co_return;
    const QString chosen = adoptPlaylists(playlists, requestedPlaylistId, AppleMusicSource::kAllLibraryPlaylistId);

    const QCoro::Task<QList<LibraryTrack>> fetch = m_appleMusic.fetchTracks(chosen);
    const QList<LibraryTrack> tracks = co_await fetch;
    if (!goesOn(self, ticket))
        co_return;
    if (!tracks.isEmpty())
        shelveTracks(tracks, shelvedWith(LibrarySyncTexts::appleShelvedPrefix));
    else
        setSyncProgressText(m_appleMusic.lastError().value_or(LibrarySyncTexts::appleWaitingForCloud));
    finishSync(ticket);

    if (tracks.size() <= kAppleCloudRetryMaxTracks && m_appleMusic.isAuthorized())
        startAppleCloudRetry(int(tracks.size()), chosen);
}

void RecordLibraryStore::startAppleCloudRetry(int baselineCount, const QString& playlistId)
{
    cancelAppleCloudRetry();
    m_appleRetryRunning = true;
    runAppleCloudRetry(m_appleRetryRun, baselineCount, playlistId);
}

void RecordLibraryStore::cancelAppleCloudRetry()
{
    ++m_appleRetryRun;
    m_appleRetryRunning = false;
}

bool RecordLibraryStore::isCurrentAppleRetry(quint64 retry, quint64 session, const QString& playlistId) const
{
    return retry == m_appleRetryRun && session == m_session && m_backend == LibraryBackend::appleMusic
           && m_selectedPlaylistId == playlistId;
}

QCoro::Task<> RecordLibraryStore::runAppleCloudRetry(quint64 retry, int baselineCount, QString playlistId)
{
    const QPointer<RecordLibraryStore> self(this);
    const quint64 session = m_session;
    bool over = false;
    for (int attempt = 0; attempt < kAppleCloudRetryAttempts && !over; ++attempt)
        over = co_await appleCloudRetryAttempt(retry, session, baselineCount, playlistId);
    if (self && retry == m_appleRetryRun)
        m_appleRetryRunning = false;
}

QCoro::Task<bool> RecordLibraryStore::appleCloudRetryAttempt(quint64 retry, quint64 session, int baselineCount,
                                                            const QString& playlistId)
{
    const QPointer<RecordLibraryStore> self(this);
    co_await m_scheduler.sleep(kAppleCloudRetryIntervalMs);
    if (!self || !isCurrentAppleRetry(retry, session, playlistId))
        co_return true;
    const QList<NetEasePlaylistSummary> playlists = co_await m_appleMusic.fetchPlaylists();
    if (!self || !isCurrentAppleRetry(retry, session, playlistId))
        co_return true;
    const QCoro::Task<QList<LibraryTrack>> fetch = m_appleMusic.fetchTracks(playlistId);
    const QList<LibraryTrack> tracks = co_await fetch;
    if (!self || !isCurrentAppleRetry(retry, session, playlistId))
        co_return true;
    if (tracks.size() <= baselineCount)
        co_return false;
    if (!playlists.isEmpty())
        setPlaylists(playlists);
    shelveTracks(tracks, shelvedWith(LibrarySyncTexts::appleRetryShelvedPrefix));
    co_return true;
}

// --- Spotify

QCoro::Task<> RecordLibraryStore::syncSpotifyLibrary(SyncTicket ticket, std::optional<QString> requestedPlaylistId)
{
    const QPointer<RecordLibraryStore> self(this);
    const QList<NetEasePlaylistSummary> playlists = co_await m_spotify.fetchPlaylists();
    if (!goesOn(self, ticket))
        co_return;
    const QString chosen = adoptPlaylists(playlists, requestedPlaylistId, SpotifySource::kLikedPlaylistId);

    QList<LibraryTrack> tracks = co_await fetchSpotifyTracks(ticket, chosen);
    if (!goesOn(self, ticket))
        co_return;
    if (tracks.isEmpty() && chosen == SpotifySource::kLikedPlaylistId) {
        // Empty liked songs: the first playlist that has tracks instead.
        const auto fallback = std::find_if(playlists.cbegin(), playlists.cend(), [](const NetEasePlaylistSummary& p) {
            return p.id != SpotifySource::kLikedPlaylistId && p.trackCount > 0;
        });
        if (fallback != playlists.cend()) {
            setSelectedPlaylistId(fallback->id);
            tracks = co_await fetchSpotifyTracks(ticket, fallback->id);
            if (!goesOn(self, ticket))
                co_return;
        }
    }
    if (!tracks.isEmpty())
        shelveTracks(tracks, shelvedWith(LibrarySyncTexts::spotifyShelvedPrefix));
    else
        setSyncProgressText(m_spotify.lastError().value_or(LibrarySyncTexts::spotifyEmpty));
    finishSync(ticket);
}

QCoro::Task<QList<LibraryTrack>> RecordLibraryStore::fetchSpotifyTracks(SyncTicket ticket, const QString& playlistId)
{
    // A page text arriving after the closing text is not shown.
    const QPointer<RecordLibraryStore> self(this);
    auto progress = [self, ticket](QString text) {
        postWhileSyncing(self, ticket, [text](RecordLibraryStore& store) { store.setSyncProgressText(text); });
    };
    const QCoro::Task<QList<LibraryTrack>> fetch = m_spotify.fetchTracks(playlistId, progress);
    co_return co_await fetch;
}

// --- NetEase

QCoro::Task<> RecordLibraryStore::syncNetEaseLibrary(SyncTicket ticket, std::optional<QString> requestedPlaylistId)
{
    const QPointer<RecordLibraryStore> self(this);
    auto isCurrent = [self, ticket] { return self && self->isCurrentSync(ticket); };
    auto progress = [self, isCurrent](const QString& text) {
        if (isCurrent())
            self->setSyncProgressText(text);
    };
    // The list and the choice are the store's as soon as they are known.
    NetEaseLibrarySync::Listeners listeners{
        [self, isCurrent](const QList<NetEasePlaylistSummary>& playlists) {
            if (isCurrent())
                self->setPlaylists(playlists);
        },
        [self, isCurrent](const NetEasePlaylistSummary& chosen) {
            if (isCurrent())
                self->setSelectedPlaylistId(chosen.id);
        }};
    NetEaseLibrarySync sync(m_netEaseClient ? *m_netEaseClient : standardNetEaseClient(), progress, isCurrent,
                            listeners);
    const QCoro::Task<NetEaseSyncResult> run = sync.run(requestedPlaylistId, m_playlists, m_selectedPlaylistId);
    const NetEaseSyncResult result = co_await run;
    if (!self)
        co_return;
    if (isCurrentSync(ticket) && result.outcome == NetEaseSyncResult::Outcome::shelved)
        shelveTracks(result.tracks, &NetEaseLibrarySync::shelvedText);
    finishSync(ticket);
}

} // namespace halvane

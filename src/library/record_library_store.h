#pragma once

#include "model/browse_grouping_mode.h"
#include "library/cached_shelf.h"
#include "library/genre_lookup.h"
#include "library/library_cache.h"
#include "library/library_sync_host.h"
#include "library/library_sync_runner.h"
#include "model/library_backend.h"
#include "model/library_track.h"
#include "model/netease_playlist_summary.h"
#include "model/playback_order_mode.h"
#include "library/shelf_builder.h"
#include "platform/scheduler.h"
#include "platform/workspace.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace halvane {

class Clock;
class LibrarySource;
class LibrarySources;
class Executor;
class LibraryCacheHeadStart;
class LocalFolderImport;
class LyricsPrefetcher;
class NowPlayingTarget;
class Telemetry;

// The record shelf of the active library source: the chosen backend, its
// playlists and tracks, the user's shelf choices, the sync status texts and
// the playing position, plus the records derived from them for the views.
//
// Setting `tracks`, `customGenres`, `groupingMode` or `searchQuery` rebuilds
// the records; setting `selectedGenre` or `selectedArtistFilter` re-filters
// them; both happen on every assignment, equal value or not. The derived
// lists are complete before any change signal is emitted, and every rebuild
// or re-filter ends with displayItemsChanged(). It is the host of its
// sources' sync runs. Lives on the GUI thread.
class RecordLibraryStore final : public QObject, public LibrarySyncHost {
    Q_OBJECT
    Q_PROPERTY(halvane::LibraryBackend backend READ backend WRITE setBackend NOTIFY backendChanged)
    Q_PROPERTY(QList<halvane::NetEasePlaylistSummary> playlists READ playlists WRITE setPlaylists NOTIFY playlistsChanged)
    Q_PROPERTY(QString selectedPlaylistId READ selectedPlaylistId WRITE setSelectedPlaylistId NOTIFY selectedPlaylistIdChanged)
    Q_PROPERTY(QList<halvane::LibraryTrack> tracks READ tracks WRITE setTracks NOTIFY tracksChanged)
    Q_PROPERTY(halvane::CustomGenres customGenres READ customGenres WRITE setCustomGenres NOTIFY customGenresChanged)
    Q_PROPERTY(halvane::GenreShelf selectedGenre READ selectedGenre WRITE setSelectedGenre NOTIFY selectedGenreChanged)
    Q_PROPERTY(std::optional<QString> selectedArtistFilter READ selectedArtistFilter WRITE setSelectedArtistFilter NOTIFY selectedArtistFilterChanged)
    Q_PROPERTY(halvane::BrowseGroupingMode groupingMode READ groupingMode WRITE setGroupingMode NOTIFY groupingModeChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(QString syncProgressText READ syncProgressText NOTIFY syncProgressTextChanged)
    Q_PROPERTY(bool syncFailed READ syncFailed NOTIFY syncFailedChanged)
    Q_PROPERTY(QString syncPhaseTitle READ syncPhaseTitle NOTIFY syncPhaseTitleChanged)
    Q_PROPERTY(double syncProgressFraction READ syncProgressFraction NOTIFY syncProgressFractionChanged)
    Q_PROPERTY(int syncProcessedCount READ syncProcessedCount NOTIFY syncProcessedCountChanged)
    Q_PROPERTY(int syncTotalCount READ syncTotalCount NOTIFY syncTotalCountChanged)
    Q_PROPERTY(QString syncCurrentItemName READ syncCurrentItemName NOTIFY syncCurrentItemNameChanged)
    Q_PROPERTY(std::optional<QDateTime> lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedAtChanged)
    Q_PROPERTY(std::optional<QString> playingTrackId READ playingTrackId WRITE setPlayingTrackId NOTIFY playingTrackIdChanged)
    Q_PROPERTY(std::optional<QString> playingAlbumId READ playingAlbumId WRITE setPlayingAlbumId NOTIFY playingAlbumIdChanged)
    Q_PROPERTY(int playingTrackIndexInAlbum READ playingTrackIndexInAlbum WRITE setPlayingTrackIndexInAlbum NOTIFY playingTrackIndexInAlbumChanged)
    Q_PROPERTY(halvane::PlaybackOrderMode playbackOrder READ playbackOrder WRITE setPlaybackOrder NOTIFY playbackOrderChanged)

public:
    // The preference holding the raw text of the chosen backend.
    static constexpr const char* kBackendPreferenceKey = "sd.libraryBackend";
    // The cache's playlist name when no known playlist is selected.
    static inline const QString kDefaultPlaylistName = LibraryCache::kDefaultPlaylistName;

    // What the store works with; none is owned, all must outlive the store.
    struct Dependencies {
        QSettings& preferences;
        Scheduler& scheduler;
        Clock& clock;
        // Every source, the active one looked up by the backend.
        LibrarySources& sources;
        // The local source's folder import (choose folders, cancel).
        LocalFolderImport& localImport;
        LyricsPrefetcher& lyrics;
        Telemetry& telemetry;
        // Where running applications are seen (whether a source's player must launch).
        Workspace& workspace;
        // The now-playing controller, told about shelf starts and source switches.
        NowPlayingTarget& nowPlaying;
        // Where the start-up cache read is decoded; none: inside the
        // constructor. Must outlive the read.
        Executor* cacheReads = nullptr;
        // That read begun earlier, taken when it is of the file the store
        // loads (with `cacheReads` only).
        std::shared_ptr<LibraryCacheHeadStart> headStart = nullptr;
    };

    // Restores the backend from the preferences and loads its cache (on
    // `cacheReads` when given, the store loading meanwhile); it does not
    // sync.
    explicit RecordLibraryStore(const Dependencies& dependencies, QObject* parent = nullptr);
    ~RecordLibraryStore() override;

    // The application's store: the one the composition root built.
    static RecordLibraryStore& shared();
    // The source the preferences name, as a store made on them starts with.
    static LibraryBackend storedBackend(const QSettings& preferences);

    // --- the shelf and the user's choices
    LibraryBackend backend() const { return m_backend; }
    // The active source.
    LibrarySource& source() const;
    // Sets the backend alone (the connection guide's one-step connect);
    // switching sources with all its effects is the sync's job.
    void setBackend(LibraryBackend backend);

    QList<NetEasePlaylistSummary> playlists() const { return m_playlists; }
    void setPlaylists(const QList<NetEasePlaylistSummary>& playlists) override;
    QString selectedPlaylistId() const { return m_selectedPlaylistId; }
    void setSelectedPlaylistId(const QString& id) override;

    QList<LibraryTrack> tracks() const { return m_tracks; }
    void setTracks(const QList<LibraryTrack>& tracks);
    CustomGenres customGenres() const { return m_customGenres; }
    void setCustomGenres(const CustomGenres& customGenres);
    GenreShelf selectedGenre() const { return m_selectedGenre; }
    void setSelectedGenre(GenreShelf genre);
    std::optional<QString> selectedArtistFilter() const { return m_selectedArtistFilter; }
    void setSelectedArtistFilter(const std::optional<QString>& artist);
    BrowseGroupingMode groupingMode() const { return m_groupingMode; }
    void setGroupingMode(BrowseGroupingMode mode);
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);

    // --- the start-up load
    // The start-up cache read is under way. Meanwhile a session refresh and
    // a sync wait for it and run once the shelf is in place, in the order
    // asked; a save waits too and is dropped when the read found no shelf,
    // so nothing is written over a cache file before it is read. Switching
    // or disconnecting the source abandons the read and what waited for it.
    bool isLoading() const { return m_isLoading; }
    // The start-up read is under way on a cache file that was there when it
    // began: a shelf is on its way (views can show what holds it already).
    bool isLoadingShelf() const { return m_isLoading && m_loadingFoundFile; }

    // --- sync status (written by the sync)
    bool isSyncing() const override { return m_isSyncing; }
    QString syncProgressText() const { return m_syncProgressText; }
    // The last sync ended in failure; `syncProgressText` says why until the
    // next sync starts or the source changes.
    bool syncFailed() const { return m_syncFailed; }
    QString syncPhaseTitle() const { return m_syncPhaseTitle; }
    double syncProgressFraction() const { return m_syncProgressFraction; }
    int syncProcessedCount() const { return m_syncProcessedCount; }
    int syncTotalCount() const { return m_syncTotalCount; }
    QString syncCurrentItemName() const { return m_syncCurrentItemName; }
    std::optional<QDateTime> lastSyncedAt() const { return m_lastSyncedAt; }
    // A failure of the active source outside a sync that the user must act
    // on (an expired login, a play that started nowhere): `text` stays in
    // the status as a failed sync's does, until the next sync, source
    // change or play (which tells its own failure again). Dropped while a
    // sync runs: the sync reports for itself.
    void showSourceFailure(const QString& text);

    // --- the playing position on the shelf (views write it directly)
    std::optional<QString> playingTrackId() const { return m_playingTrackId; }
    void setPlayingTrackId(const std::optional<QString>& id);
    std::optional<QString> playingAlbumId() const { return m_playingAlbumId; }
    void setPlayingAlbumId(const std::optional<QString>& id);
    int playingTrackIndexInAlbum() const { return m_playingTrackIndexInAlbum; }
    void setPlayingTrackIndexInAlbum(int index);
    PlaybackOrderMode playbackOrder() const { return m_playbackOrder; }
    void setPlaybackOrder(PlaybackOrderMode order);

    // The last dispatch, for its debounce and the shop's end-of-track rule.
    QDateTime lastDispatchedAt() const { return m_lastDispatchedAt; }
    QString lastDispatchedTitle() const { return m_lastDispatchedTitle; }
    double peakPositionForCurrentTrack() const { return m_peakPositionForCurrentTrack; }
    void setPeakPositionForCurrentTrack(double seconds) { m_peakPositionForCurrentTrack = seconds; }

    // --- derived records (plain, rebuilt before any change signal)
    const QList<RecordAlbumItem>& allDisplayItems() const { return m_shelf.allDisplayItems; }
    const QList<RecordAlbumItem>& filteredItems() const { return m_filteredItems; }
    const QList<FavoriteArtistShelf>& topFavoriteArtists() const { return m_shelf.topFavoriteArtists; }
    const QHash<GenreShelf, int>& genreCountCache() const { return m_shelf.genreCounts; }

    // Rebuilds records, genre counts and favourite artists, then filters.
    void rebuildDisplayItems();
    // Recomputes `filteredItems` from the records.
    void applyFilters();

    // The user's shelf for one album (`all` removes the override); saved at once.
    void setCustomGenre(GenreShelf genre, const QString& albumKey);

    // --- cache file of the current backend
    QString cacheFileURL() const;
    // Replaces the shelf with the cache file's content; a missing or bad
    // file changes nothing.
    void loadCache();
    // Writes the shelf to the cache file; a failure is only logged. The
    // encode and write run on the cache executor when one is set, in order;
    // loads see the last save even before it reaches the disk.
    void saveCache();
    // Deletes the current backend's cache file (after the queued saves).
    void removeCacheFile();
    // Where cache saves are encoded and written: an executor that runs work
    // in order and outlives the store's saves; none (the default) writes
    // inside saveCache.
    void setCacheExecutor(Executor* executor);
    // Blocks until the queued cache saves are on disk (at quit, in tests).
    void waitForCacheWrites();

    // --- online genre lookup
    // Starts the lyrics prefetch and a fresh genre lookup over the pop
    // albums; a running lookup is abandoned. Returns at once.
    void startGenreEnrichment();
    // Moves every track of the given albums to its new shelf in one rebuild
    // and saves the cache when anything changed.
    void applyGenreUpdates(const GenreLookup::Updates& updates);

    // --- library sync (record_library_store_sync.cpp)
    static constexpr int kCloudRetryIntervalMs = LibrarySyncRunner::kRetryIntervalMs;
    static constexpr int kCloudRetryAttempts = LibrarySyncRunner::kRetryAttempts;

    // When the shop is shown: syncs a cached shelf once per run where the
    // source asks for it, and an empty shelf of a chosen source.
    void refreshSessionIfNeeded();
    // Pauses the source being left, empties the shelf and the source's
    // choices, loads the new source's cache and syncs when that is empty.
    // The chosen source is stored as the user's choice in every case, also
    // when it was already active (after a disconnect it no longer is stored).
    void switchBackend(LibraryBackend backend);
    // Signs the source out, deletes its cache file and forgets the choice.
    void disconnectCurrentBackend();
    // Syncs the active source; dropped while a sync runs.
    void syncLibrary(const std::optional<QString>& playlistId = std::nullopt);
    // Looks again every 4 s (at most 10 times) for more tracks of `source`
    // than `baselineCount` in `playlistId`, while `source` stays active and
    // that playlist chosen; what it finds is shelved under a text starting
    // with `shelvedPrefix`. `source` must outlive the store.
    void startCloudRetry(LibrarySource& source, int baselineCount, const QString& playlistId,
                         const QString& shelvedPrefix);
    bool isCloudRetryRunning() const { return m_syncRunner.isRetryRunning(); }
    bool hasRefreshedSession() const { return m_hasRefreshedSession; }

    // --- local folder import (the local source's work)
    // Lets the user choose folders, switches to the local source and imports.
    void chooseLocalFolderAndSync(bool replace);
    // Stops the running local import; the shelf stays as it was.
    void cancelLocalImport();

    // The requested playlist, else the selected one, else `fallback`.
    static QString choosePlaylist(const std::optional<QString>& requested, const QString& selected,
                                  const QString& fallback);

    // Bumped whenever the active source changes or is disconnected; work
    // started under one session applies its result only while it is current.
    quint64 session() const { return m_session; }

    // --- shelf playback (record_library_store_playback.cpp)
    static constexpr int kDispatchDebounceMs = 450;

    // What shelf playback needs beyond the sources.
    struct PlaybackServices {
        std::function<void()> stopDemoPreview;      // ends the demo preview (stop, not playing, time 0)
    };
    void setPlaybackServices(PlaybackServices services);

    // The next or previous track by the playback order, started through
    // playTrack; the index of its record in `items`, nothing for no records.
    std::optional<int> playNext(const QList<RecordAlbumItem>& items, int fallbackIndex);
    std::optional<int> playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex);
    // Starts one track of a record; an index outside the record does nothing.
    void playTrack(const RecordAlbumItem& record, int trackIndex);
    // Hands one track to the active source's player (0.45 s debounce).
    void dispatchPlayback(const LibraryTrack& track);

Q_SIGNALS:
    void backendChanged();
    void isLoadingChanged();
    void playlistsChanged();
    void selectedPlaylistIdChanged();
    void tracksChanged();
    void customGenresChanged();
    void selectedGenreChanged();
    void selectedArtistFilterChanged();
    void groupingModeChanged();
    void searchQueryChanged();
    void isSyncingChanged();
    void syncProgressTextChanged();
    void syncFailedChanged();
    void syncPhaseTitleChanged();
    void syncProgressFractionChanged();
    void syncProcessedCountChanged();
    void syncTotalCountChanged();
    void syncCurrentItemNameChanged();
    void lastSyncedAtChanged();
    void playingTrackIdChanged();
    void playingAlbumIdChanged();
    void playingTrackIndexInAlbumChanged();
    void playbackOrderChanged();
    // The derived records (allDisplayItems, filteredItems, genre counts,
    // favourite artists) were rebuilt or re-filtered.
    void displayItemsChanged();

private:
    void startNewSession() { ++m_session; }
    // Stores the active source as the one the next start opens.
    void rememberBackend();
    // Puts a cache file's shelf in place: its built records when they were
    // built for the current grouping and search, else after one rebuild.
    void adoptCachedShelf(CachedShelf shelf);
    // Moves the playing index to where the playing track now is in its
    // record, as shown: a rebuild or a search may have moved it.
    void followPlayingTrack();

    // --- the start-up load (record_library_store_loading.cpp)
    void loadCacheOn(Executor& executor, std::shared_ptr<LibraryCacheHeadStart> headStart);
    // Adopts the shelf of load `run` (none: no readable file) unless the
    // load was abandoned, then runs what waited for it.
    void finishLoading(quint64 run, std::shared_ptr<CachedShelf> shelf);
    // Ends the load without its result, dropping what waited for it.
    void abandonLoading();
    // While loading, keeps `action` for after the load and answers true.
    bool deferWhileLoading(std::function<void()> action);
    void setIsLoading(bool loading);
    void setIsSyncing(bool syncing);
    void setSyncProgressText(const QString& text) override;
    void setSyncFailed(bool failed);
    void setSyncProgress(const LibrarySyncProgress& progress) override;
    void setSyncPhaseTitle(const QString& title);
    void setSyncProgressFraction(double fraction) override;
    void setSyncProcessedCount(int count);
    void setSyncTotalCount(int count);
    void setSyncCurrentItemName(const QString& name);
    void setLastSyncedAt(const std::optional<QDateTime>& date);

    // --- library sync (the sync host of the sources' runs)
    // One accepted sync: its results apply only while it is the newest sync
    // and its session is current.
    using SyncTicket = LibrarySyncRunner::Ticket;

    SyncTicket beginSync(std::function<void()> whenAbandoned) override;
    bool isCurrentSync(const SyncTicket& ticket) const override;
    void finishSync(const SyncTicket& ticket) override;
    void failSync(const SyncTicket& ticket, const QString& text) override;
    QString adoptPlaylists(const QList<NetEasePlaylistSummary>& fetched,
                           const std::optional<QString>& requestedPlaylistId, const QString& fallback) override;
    void abandonRunningSync() override;
    void cancelCloudRetry();
    void shelveTracks(const QList<LibraryTrack>& tracks, const ShelvedText& text) override;
    // One attempt of the cloud retry; true when the retry is over. Calls
    // that may suspend are made first and awaited apart: g++ 12 destroys the
    // argument temporaries of an awaited call twice when the call suspends.
    QCoro::Task<bool> cloudRetryAttempt(LibrarySource& source, LibrarySyncRunner::IsCurrent isCurrent,
                                        int baselineCount, QString playlistId, QString shelvedPrefix);

    QSettings& m_preferences;
    Scheduler& m_scheduler;
    Clock& m_clock;
    LibrarySources& m_sources;
    LocalFolderImport& m_localImport;
    LyricsPrefetcher& m_lyrics;
    Telemetry& m_telemetry;
    Workspace& m_workspace;
    NowPlayingTarget& m_nowPlaying;

    LibraryBackend m_backend = LibraryBackend::appleMusic;
    QList<NetEasePlaylistSummary> m_playlists;
    QString m_selectedPlaylistId;
    QList<LibraryTrack> m_tracks;
    CustomGenres m_customGenres;
    GenreShelf m_selectedGenre = GenreShelf::all;
    std::optional<QString> m_selectedArtistFilter;
    BrowseGroupingMode m_groupingMode = BrowseGroupingMode::byAlbum;
    QString m_searchQuery;
    bool m_isSyncing = false;
    QString m_syncProgressText;
    bool m_syncFailed = false;
    bool m_failureFromSource = false;   // the failure shown came from showSourceFailure
    QString m_syncPhaseTitle;
    double m_syncProgressFraction = 0;
    int m_syncProcessedCount = 0;
    int m_syncTotalCount = 0;
    QString m_syncCurrentItemName;
    std::optional<QDateTime> m_lastSyncedAt;
    std::optional<QString> m_playingTrackId;
    std::optional<QString> m_playingAlbumId;
    int m_playingTrackIndexInAlbum = 0;
    PlaybackOrderMode m_playbackOrder = PlaybackOrderMode::sequential;

    QDateTime m_lastDispatchedAt;   // invalid: never
    QString m_lastDispatchedTitle;
    double m_peakPositionForCurrentTrack = 0;

    LibraryCache m_cache;
    bool m_isLoading = false;
    quint64 m_loadRun = 0;                        // the current load; older reads are dropped
    bool m_saveAfterLoad = false;
    bool m_loadingFoundFile = false;              // the start-up read began on a file
    QList<std::function<void()>> m_afterLoad;     // refreshes and syncs asked while loading
    ShelfBuilder m_builder;
    ShelfContents m_shelf;
    QList<RecordAlbumItem> m_filteredItems;

    // shelf playback
    PlaybackServices m_playback;

    quint64 m_session = 0;
    quint64 m_genreLookupRun = 0;   // the current lookup; older runs stop at their next step

    // library sync
    LibrarySyncRunner m_syncRunner{m_scheduler};
    std::function<void()> m_whenSyncAbandoned;   // of the running sync
    bool m_hasRefreshedSession = false;
};

} // namespace halvane

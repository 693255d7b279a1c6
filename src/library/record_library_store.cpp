/*
 * Holds the record shelf of the active source and keeps the lists derived from it in step. Plain
 * setters store a value and signal a difference; those for tracks, custom genres, grouping and
 * search also run m_builder to refill m_shelf, which the genre and artist choices then filter into
 * m_filteredItems. The cache file, picked by the backend, fills the shelf through
 * adoptCachedShelf() and is written back by saveCache(). Genre lookups carry the run and session
 * they began under, so that a stale one can stop.
 */
#include "library/record_library_store.h"

#include "library/library_sources.h"
#include "library/local_folder_import.h"
#include "media/lyrics_prefetcher.h"
#include "platform/clock.h"
#include "platform/logging.h"

#include <QPointer>
#include <QSettings>

namespace halvane {

namespace {

// Stores `value`, runs `refresh` whatever the value was (the derived lists
// follow every assignment), then announces a change.
template <typename T, typename Refresh, typename Signal>
void assignAndRefresh(RecordLibraryStore* store, T& field, const T& value, Refresh refresh, Signal changed)
{
    // Compared before the store, as afterwards both would be equal. Setting the same search text
    // twice rebuilds twice and emits displayItemsChanged() twice, but searchQueryChanged() at most
    // once.
    const bool differs = !(field == value);
    field = value;
    refresh();
    if (differs)
        Q_EMIT(store->*changed)();
}

// Stores `value` and announces it when it differs from what was there.
template <typename T, typename Signal>
void assign(RecordLibraryStore* store, T& field, const T& value, Signal changed)
{
    assignAndRefresh(store, field, value, [] {}, changed);
}

} // namespace

RecordLibraryStore::RecordLibraryStore(const Dependencies& dependencies, QObject* parent)
    : QObject(parent)
    , m_preferences(dependencies.preferences)
    , m_scheduler(dependencies.scheduler)
    , m_clock(dependencies.clock)
    , m_sources(dependencies.sources)
    , m_localImport(dependencies.localImport)
    , m_lyrics(dependencies.lyrics)
    , m_telemetry(dependencies.telemetry)
    , m_workspace(dependencies.workspace)
    , m_nowPlaying(dependencies.nowPlaying)
{
    // Set directly, since setBackend() would start a session and signal. It must come before the
    // load, because the cache file is chosen by the backend.
    m_backend = storedBackend(m_preferences);
    if (dependencies.cacheReads)
        loadCacheOn(*dependencies.cacheReads, dependencies.headStart);
    else
        loadCache();
}

RecordLibraryStore::~RecordLibraryStore() = default;

LibraryBackend RecordLibraryStore::storedBackend(const QSettings& preferences)
{
    const QString stored = preferences.value(QLatin1String(kBackendPreferenceKey)).toString();
    return enumFromRaw<LibraryBackend>(stored).value_or(LibraryBackend::appleMusic);
}

LibrarySource& RecordLibraryStore::source() const
{
    return m_sources.of(m_backend);
}

// Changes neither the shelf nor the stored preference. The session moves on before the signal, so
// that observers already see work of the old session as stale.
void RecordLibraryStore::setBackend(LibraryBackend backend)
{
    if (backend == m_backend)
        return;
    // The cache being read belongs to the source being left.
    abandonLoading();
    m_backend = backend;
    startNewSession();
    Q_EMIT backendChanged();
}

void RecordLibraryStore::setPlaylists(const QList<NetEasePlaylistSummary>& playlists)
{
    assign(this, m_playlists, playlists, &RecordLibraryStore::playlistsChanged);
}

void RecordLibraryStore::setSelectedPlaylistId(const QString& id)
{
    assign(this, m_selectedPlaylistId, id, &RecordLibraryStore::selectedPlaylistIdChanged);
}

void RecordLibraryStore::setTracks(const QList<LibraryTrack>& tracks)
{
    assignAndRefresh(this, m_tracks, tracks, [this] {
        // build() is given no tracks, so the builder must get the new ones first or it would
        // rebuild the old records.
        m_builder.setTracks(m_tracks);
        rebuildDisplayItems();
    }, &RecordLibraryStore::tracksChanged);
}

void RecordLibraryStore::setCustomGenres(const CustomGenres& customGenres)
{
    assignAndRefresh(this, m_customGenres, customGenres, [this] { rebuildDisplayItems(); },
                     &RecordLibraryStore::customGenresChanged);
}

void RecordLibraryStore::setSelectedGenre(GenreShelf genre)
{
    assignAndRefresh(this, m_selectedGenre, genre, [this] { applyFilters(); },
                     &RecordLibraryStore::selectedGenreChanged);
}

void RecordLibraryStore::setSelectedArtistFilter(const std::optional<QString>& artist)
{
    assignAndRefresh(this, m_selectedArtistFilter, artist, [this] { applyFilters(); },
                     &RecordLibraryStore::selectedArtistFilterChanged);
}

void RecordLibraryStore::setGroupingMode(BrowseGroupingMode mode)
{
    assignAndRefresh(this, m_groupingMode, mode, [this] { rebuildDisplayItems(); },
                     &RecordLibraryStore::groupingModeChanged);
}

void RecordLibraryStore::setSearchQuery(const QString& query)
{
    assignAndRefresh(this, m_searchQuery, query, [this] { rebuildDisplayItems(); },
                     &RecordLibraryStore::searchQueryChanged);
}

void RecordLibraryStore::setIsLoading(bool loading)
{
    assign(this, m_isLoading, loading, &RecordLibraryStore::isLoadingChanged);
}

void RecordLibraryStore::setIsSyncing(bool syncing)
{
    assign(this, m_isSyncing, syncing, &RecordLibraryStore::isSyncingChanged);
}

void RecordLibraryStore::setSyncProgressText(const QString& text)
{
    assign(this, m_syncProgressText, text, &RecordLibraryStore::syncProgressTextChanged);
}

void RecordLibraryStore::setSyncFailed(bool failed)
{
    assign(this, m_syncFailed, failed, &RecordLibraryStore::syncFailedChanged);
}

// Five separate assignments, each with its own signal, so an observer of the title can still read
// the old counts. Going from 3 of 10 to 4 of 10 within a phase signals the processed count but
// neither title nor total.
void RecordLibraryStore::setSyncProgress(const LibrarySyncProgress& progress)
{
    setSyncPhaseTitle(progress.phaseTitle);
    setSyncProcessedCount(progress.processedCount);
    setSyncTotalCount(progress.totalCount);
    setSyncProgressFraction(progress.fraction);
    setSyncCurrentItemName(progress.currentItemName);
}

void RecordLibraryStore::setSyncPhaseTitle(const QString& title)
{
    assign(this, m_syncPhaseTitle, title, &RecordLibraryStore::syncPhaseTitleChanged);
}

void RecordLibraryStore::setSyncProgressFraction(double fraction)
{
    assign(this, m_syncProgressFraction, fraction, &RecordLibraryStore::syncProgressFractionChanged);
}

void RecordLibraryStore::setSyncProcessedCount(int count)
{
    assign(this, m_syncProcessedCount, count, &RecordLibraryStore::syncProcessedCountChanged);
}

void RecordLibraryStore::setSyncTotalCount(int count)
{
    assign(this, m_syncTotalCount, count, &RecordLibraryStore::syncTotalCountChanged);
}

void RecordLibraryStore::setSyncCurrentItemName(const QString& name)
{
    assign(this, m_syncCurrentItemName, name, &RecordLibraryStore::syncCurrentItemNameChanged);
}

void RecordLibraryStore::setLastSyncedAt(const std::optional<QDateTime>& date)
{
    assign(this, m_lastSyncedAt, date, &RecordLibraryStore::lastSyncedAtChanged);
}

void RecordLibraryStore::setPlayingTrackId(const std::optional<QString>& id)
{
    assign(this, m_playingTrackId, id, &RecordLibraryStore::playingTrackIdChanged);
}

void RecordLibraryStore::setPlayingAlbumId(const std::optional<QString>& id)
{
    assign(this, m_playingAlbumId, id, &RecordLibraryStore::playingAlbumIdChanged);
}

void RecordLibraryStore::setPlayingTrackIndexInAlbum(int index)
{
    assign(this, m_playingTrackIndexInAlbum, index, &RecordLibraryStore::playingTrackIndexInAlbumChanged);
}

void RecordLibraryStore::setPlaybackOrder(PlaybackOrderMode order)
{
    assign(this, m_playbackOrder, order, &RecordLibraryStore::playbackOrderChanged);
}

// The order matters: the filter reads the fresh m_shelf, the playing index is looked up in the
// records as shown, and the signal comes last, when the lists agree.
void RecordLibraryStore::rebuildDisplayItems()
{
    m_shelf = m_builder.build(m_customGenres, m_groupingMode, m_searchQuery);
    m_filteredItems = ShelfBuilder::filter(m_shelf.allDisplayItems, m_selectedGenre, m_selectedArtistFilter);
    followPlayingTrack();
    Q_EMIT displayItemsChanged();
}

void RecordLibraryStore::applyFilters()
{
    // Filtering starts from the full list, not the last result, so loosening a choice brings
    // records back.
    m_filteredItems = ShelfBuilder::filter(m_shelf.allDisplayItems, m_selectedGenre, m_selectedArtistFilter);
    followPlayingTrack();
    Q_EMIT displayItemsChanged();
}

void RecordLibraryStore::setCustomGenre(GenreShelf genre, const QString& albumKey)
{
    // A copy is edited so that the setter can still compare old with new.
    CustomGenres changed = m_customGenres;
    if (genre == GenreShelf::all)
        changed.remove(albumKey);
    else
        changed.insert(albumKey, genre);
    setCustomGenres(changed);
    saveCache();
}

// Follows the backend at the time of the call, so a shelf has to be saved while its own source is
// still active.
QString RecordLibraryStore::cacheFileURL() const
{
    return LibraryCache::location(m_backend);
}

void RecordLibraryStore::loadCache()
{
    if (std::optional<PersistedLibraryPayload> payload = m_cache.read(cacheFileURL()))
        adoptCachedShelf(CachedShelf::build(std::move(*payload), m_groupingMode, m_searchQuery));
}

void RecordLibraryStore::adoptCachedShelf(CachedShelf shelf)
{
    // Only the builder and the contents are moved out of the shelf below; the payload stays
    // readable to the end.
    const PersistedLibraryPayload& payload = shelf.payload;
    setPlaylists(payload.playlists);
    setSelectedPlaylistId(payload.playlistId);
    // Tracks and custom genres go in together, so that observers of either
    // find the records already built from both.
    const bool genresDiffer = !(m_customGenres == payload.customGenres);
    const bool tracksDiffer = !(m_tracks == payload.tracks);
    m_customGenres = payload.customGenres;
    m_tracks = payload.tracks;
    m_builder = std::move(shelf.builder);
    // The grouping or search may have changed since the records were built: a shelf built by album
    // does not fit once another grouping is chosen, and is built anew. The genre and artist
    // choices are not part of this test, because both branches filter afterwards.
    if (shelf.mode == m_groupingMode && shelf.searchQuery == m_searchQuery) {
        m_shelf = std::move(shelf.contents);
        applyFilters();
    } else {
        rebuildDisplayItems();
    }
    if (tracksDiffer)
        Q_EMIT tracksChanged();
    if (genresDiffer)
        Q_EMIT customGenresChanged();
    setLastSyncedAt(payload.syncedAt.isValid() ? std::optional(payload.syncedAt) : std::nullopt);
    setSyncProgressText(QStringLiteral("已从本地唱片架加载 ") + QString::number(payload.tracks.size())
                        + QStringLiteral(" 首歌曲"));
    if (!payload.tracks.isEmpty())
        m_lyrics.prefetchLyrics(payload.tracks);
}

void RecordLibraryStore::saveCache()
{
    // While the start-up read runs, only the wish to save is noted, so several requests leave a
    // single flag.
    if (m_isLoading) {
        m_saveAfterLoad = true;
        return;
    }
    // Without a sync time the file gets the current time, while m_lastSyncedAt stays unset.
    m_cache.save(cacheFileURL(), LibraryCache::payload(m_selectedPlaylistId, m_playlists, m_tracks, m_customGenres,
                                                       m_lastSyncedAt.value_or(m_clock.now())));
}

void RecordLibraryStore::removeCacheFile()
{
    m_cache.remove(cacheFileURL());
}

void RecordLibraryStore::setCacheExecutor(Executor* executor)
{
    m_cache.setExecutor(executor);
}

void RecordLibraryStore::waitForCacheWrites()
{
    m_cache.waitForDone();
}

void RecordLibraryStore::startGenreEnrichment()
{
    // Raising the counter retires the lookup before: with run 3 going, a new one takes 4, and the
    // test of run 3 against 4 fails.
    const quint64 run = ++m_genreLookupRun;
    m_lyrics.prefetchLyrics(m_tracks);

    // The lookup outlives nothing it must not: it stops at its next step once
    // the store is gone, a newer lookup started or the source changed.
    const QPointer<RecordLibraryStore> store(this);
    const quint64 session = m_session;
    auto isCurrent = [store, run, session] {
        return store && store->m_genreLookupRun == run && store->m_session == session;
    };
    // This only checks that the store still exists; whether the run is current is for isCurrent to
    // tell the lookup.
    auto apply = [store](GenreLookup::Updates updates) {
        if (store)
            store->applyGenreUpdates(updates);
    };
    // The lookup works from the tracks as they are now; applyGenreUpdates() matches its answers by
    // album key against those there later.
    GenreLookup::run(GenreLookup::candidates(m_tracks), m_scheduler, std::move(isCurrent), std::move(apply));
}

void RecordLibraryStore::applyGenreUpdates(const GenreLookup::Updates& updates)
{
    // The tracks are changed in a copy and set once, so an album of 12 tracks with one already on
    // the new shelf changes 11 in a single rebuild.
    QList<LibraryTrack> updated = m_tracks;
    bool changed = false;
    for (LibraryTrack& track : updated) {
        const auto it = updates.constFind(albumKey(track));
        if (it != updates.cend() && *it != track.genre) {
            track.genre = *it;
            changed = true;
        }
    }
    if (!changed)
        return;
    setTracks(updated);
    saveCache();
}

} // namespace halvane

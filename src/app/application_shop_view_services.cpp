/*
 * Gives the shop's view its data and condenses the signals of the store, the controller, the
 * source readers and the image stores into two: changed for new state, and clockChanged for a
 * position that merely moved on. The constructor makes all the connections. The getters then read
 * the live objects, so a listener that answers a signal by calling them gets current values rather
 * than a stored copy.
 */
#include "app/application_shop_view_services.h"

#include "platform/telemetry.h"
#include "library/library_sources.h"
#include "library/record_library_store.h"
#include "media/artwork_store.h"
#include "media/cover_image_loader.h"
#include "playback/demo_preview_player.h"
#include "playback/music_controller.h"
#include "playback/system_media_bridge.h"

namespace halvane {

namespace {

// Takes the reading by value, so the caller's is left alone. With the position zeroed on both
// sides, two readings compare equal exactly when nothing but the position differs.
PlayerReading withoutClock(PlayerReading reading)
{
    reading.position = 0;
    return reading;
}

} // namespace

ApplicationShopViewServices::ApplicationShopViewServices(const Parts& parts, QObject* parent)
    : ShopViewServices(parent)
    , m_parts(parts)
{
    RecordLibraryStore* store = &parts.store;
    // These signals are forwarded directly to changed, with no slot between. A store property that
    // the view comes to show needs its signal in this list, or the view is not told of it. The
    // loop needs signals of one member-pointer type; one with other parameters takes a connect of
    // its own.
    for (const auto signal : {&RecordLibraryStore::backendChanged, &RecordLibraryStore::selectedPlaylistIdChanged,
                              &RecordLibraryStore::tracksChanged, &RecordLibraryStore::customGenresChanged,
                              &RecordLibraryStore::groupingModeChanged, &RecordLibraryStore::searchQueryChanged,
                              &RecordLibraryStore::isSyncingChanged, &RecordLibraryStore::playingTrackIdChanged,
                              &RecordLibraryStore::playingAlbumIdChanged, &RecordLibraryStore::displayItemsChanged,
                              &RecordLibraryStore::isLoadingChanged})
        connect(store, signal, this, &ShopViewServices::changed);
    for (const auto signal : {&MusicController::tracksChanged, &MusicController::currentIndexChanged,
                              &MusicController::isPlayingChanged})
        connect(&parts.music, signal, this, &ShopViewServices::changed);
    // Kept out of the list above so that a listener can tell the steady tick of playback from a
    // change of state.
    connect(&parts.music, &MusicController::positionChanged, this, &ShopViewServices::clockChanged);
    // A reading that moved only its position is the clock.
    for (const LibraryBackendTraits& row : kLibraryBackendTraits) {
        // Every backend's reader is connected, not just the active one's, so a change of backend
        // needs no reconnecting.
        const PlayerReader& reader = parts.sources.of(row.backend).reader();
        // Each connection keeps its own `last`, seeded with the present reading so that the first
        // signal is compared with real state. If the position goes from 10 to 11 and nothing else
        // moves, both copies hold 0, compare equal, and clockChanged goes out. If another field
        // moved too, they differ and changed goes out alone. The captured reader is also the
        // sender, so the connection ends with it.
        connect(&reader, &PlayerReader::changed, this, [this, &reader, last = withoutClock(reader.reading())]() mutable {
            PlayerReading now = withoutClock(reader.reading());
            if (now == last) {
                Q_EMIT clockChanged();
                return;
            }
            // Needed only on this path: where the two were equal, `last` already holds the same
            // values.
            last = std::move(now);
            Q_EMIT changed();
        });
    }
    // An image that comes in later moves a revision, and changed then tells the view to ask for
    // its pictures again.
    connect(&parts.covers, &CoverImageLoader::revisionChanged, this, &ShopViewServices::changed);
    connect(&parts.artwork, &ArtworkStore::revisionChanged, this, &ShopViewServices::changed);
}

LibraryBackend ApplicationShopViewServices::backend() const { return m_parts.store.backend(); }
QString ApplicationShopViewServices::selectedPlaylistId() const { return m_parts.store.selectedPlaylistId(); }
int ApplicationShopViewServices::trackCount() const { return int(m_parts.store.tracks().size()); }
bool ApplicationShopViewServices::isLoadingShelf() const { return m_parts.store.isLoadingShelf(); }
QList<RecordAlbumItem> ApplicationShopViewServices::filteredItems() const { return m_parts.store.filteredItems(); }

QList<FavoriteArtistShelf> ApplicationShopViewServices::topFavoriteArtists() const
{
    return m_parts.store.topFavoriteArtists();
}

std::optional<QString> ApplicationShopViewServices::playingAlbumId() const { return m_parts.store.playingAlbumId(); }
std::optional<QString> ApplicationShopViewServices::playingTrackId() const { return m_parts.store.playingTrackId(); }
BrowseGroupingMode ApplicationShopViewServices::groupingMode() const { return m_parts.store.groupingMode(); }
QString ApplicationShopViewServices::searchQuery() const { return m_parts.store.searchQuery(); }
bool ApplicationShopViewServices::isSyncing() const { return m_parts.store.isSyncing(); }
QDateTime ApplicationShopViewServices::lastDispatchedAt() const { return m_parts.store.lastDispatchedAt(); }
QString ApplicationShopViewServices::lastDispatchedTitle() const { return m_parts.store.lastDispatchedTitle(); }
double ApplicationShopViewServices::peakPosition() const { return m_parts.store.peakPositionForCurrentTrack(); }

void ApplicationShopViewServices::setPeakPosition(double seconds)
{
    m_parts.store.setPeakPositionForCurrentTrack(seconds);
}

void ApplicationShopViewServices::showAllGenres()
{
    // The store re-applies its filters on every assignment of the shelf.
    m_parts.store.setSelectedGenre(GenreShelf::all);
}

void ApplicationShopViewServices::setCustomGenre(GenreShelf genre, const QString& albumKey)
{
    m_parts.store.setCustomGenre(genre, albumKey);
}

void ApplicationShopViewServices::playTrack(const RecordAlbumItem& record, int trackIndex)
{
    m_parts.store.playTrack(record, trackIndex);
}

std::optional<int> ApplicationShopViewServices::playNext(const QList<RecordAlbumItem>& items, int currentIndex)
{
    return m_parts.store.playNext(items, currentIndex);
}

void ApplicationShopViewServices::refreshSessionIfNeeded() { m_parts.store.refreshSessionIfNeeded(); }
void ApplicationShopViewServices::cancelLocalImport() { m_parts.store.cancelLocalImport(); }

PlaybackReadings ApplicationShopViewServices::playbackReadings() const
{
    // Read once, so that the backend named and the player reading belong to the same source. The
    // track id and controllerPlaying come from the now-playing controller whichever backend is
    // active. Unlike the copies compared in the constructor, this reading keeps its position.
    const LibraryBackend backend = m_parts.store.backend();
    return {.backend = backend,
            .player = m_parts.sources.of(backend).reader().reading(),
            .trackId = m_parts.music.currentTrack().id,
            .controllerPlaying = m_parts.music.isPlaying()};
}

void ApplicationShopViewServices::stopDemoPreview()
{
    // The flag and the time are set after stop(), so the demo ends as not playing and at 0
    // seconds, whatever stop() itself leaves in them.
    m_parts.demo.stop();
    m_parts.demo.setPlaying(false);
    m_parts.demo.setCurrentTime(0);
}

void ApplicationShopViewServices::sendUsageSignal(const QString& type, const QList<QPair<QString, QString>>& pairs)
{
    m_parts.telemetry.send(type, pairs);
}

QImage ApplicationShopViewServices::coverImage(const std::optional<QString>& url, const QString& cacheKey)
{
    // A record without a url is still looked up: the loader gets an empty string along with the
    // unchanged cache key.
    return m_parts.covers.image(url.value_or(QString()), cacheKey);
}

int ApplicationShopViewServices::coverRevision() const { return m_parts.covers.revision(); }

QImage ApplicationShopViewServices::followedTrackCover()
{
    // One copy of the track serves both the test and the lookup, so they cannot see different
    // tracks. The answer is a null image unless the id is a centre track's and there is artwork to
    // load; data or a URL alone is enough.
    const TrackInfo track = m_parts.music.currentTrack();
    if (!SystemMediaBridge::isCentreTrackId(track.id) || (!track.artworkData && !track.artworkURL))
        return {};
    return m_parts.artwork.image(track);
}

} // namespace halvane

/*
 * Forwards the shop's transport calls to the application's objects: album, order and dispatch
 * calls go to the record store, the current track, toggle and seek to the music controller, and
 * provider calls to the library source of the given backend. Signals from the store and the
 * controller all end in one changed() without arguments, so a listener has to read the values
 * again. The parts are held as references and must outlive this object.
 */
#include "shop/store_transport_services.h"

#include "library/record_library_store.h"
#include "playback/music_controller.h"
#include "library/library_source.h"
#include "library/library_sources.h"

namespace halvane {

StoreTransportServices::StoreTransportServices(const Parts& parts, QObject* parent)
    : ShopTransportServices(parent)
    , m_parts(parts)
{
    const auto announce = [this] { Q_EMIT changed(); };
    RecordLibraryStore* store = &parts.store;
    // The list needs a single element type, so a signal added here must have the same signature as
    // its neighbours; another signature needs its own connect().
    for (const auto signal : {&RecordLibraryStore::playbackOrderChanged, &RecordLibraryStore::playingTrackIndexInAlbumChanged,
                              &RecordLibraryStore::playingAlbumIdChanged, &RecordLibraryStore::playingTrackIdChanged,
                              &RecordLibraryStore::displayItemsChanged})
        connect(store, signal, this, announce);
    MusicController* music = &parts.music;
    for (const auto signal : {&MusicController::tracksChanged, &MusicController::positionChanged,
                              &MusicController::currentIndexChanged, &MusicController::isPlayingChanged,
                              &MusicController::activeSourceChanged})
        connect(music, signal, this, announce);
}

int StoreTransportServices::playingTrackIndexInAlbum() const { return m_parts.store.playingTrackIndexInAlbum(); }

PlaybackOrderMode StoreTransportServices::playbackOrder() const { return m_parts.store.playbackOrder(); }

void StoreTransportServices::setPlaybackOrder(PlaybackOrderMode order) { m_parts.store.setPlaybackOrder(order); }

void StoreTransportServices::setPlayingAlbumId(const QString& albumId) { m_parts.store.setPlayingAlbumId(albumId); }

void StoreTransportServices::setPlayingTrackIndexInAlbum(int index)
{
    m_parts.store.setPlayingTrackIndexInAlbum(index);
}

void StoreTransportServices::dispatchPlayback(const LibraryTrack& track) { m_parts.store.dispatchPlayback(track); }

std::optional<int> StoreTransportServices::playPrevious(const QList<RecordAlbumItem>& items, int currentIndex)
{
    return m_parts.store.playPrevious(items, currentIndex);
}

TrackInfo StoreTransportServices::currentTrack() const { return m_parts.music.currentTrack(); }

MusicSource StoreTransportServices::activeSource() const { return m_parts.music.activeSource(); }

void StoreTransportServices::toggleController() { m_parts.music.togglePlayPause(); }

void StoreTransportServices::seekController(double seconds) { m_parts.music.seek(seconds); }

void StoreTransportServices::toggleProvider(LibraryBackend backend)
{
    LibrarySource& source = m_parts.sources.of(backend);
    // A source without a player of its own is left alone, and the call does not fall back to the
    // controller; that is toggleController().
    if (source.hasOwnPlayer())
        source.togglePlayPause();   // runs on by itself
}

void StoreTransportServices::seekProvider(LibraryBackend backend, double seconds)
{
    LibrarySource& source = m_parts.sources.of(backend);
    // The same condition as in toggleProvider(), so a seek reaches exactly those sources that can
    // be toggled there.
    if (source.hasOwnPlayer())
        source.seek(seconds);
}

} // namespace halvane

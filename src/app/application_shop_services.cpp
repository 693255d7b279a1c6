/*
 * Carries out the record shop's library, demo and now-playing calls by passing each to the store,
 * the music controller, the demo player or a library source. No answer is cached, so each reflects
 * the moment of the call. The choice made here is which player stands for a backend:
 * providerIsPlaying and toggleProvider both go by hasOwnPlayer(), and have to keep the same test,
 * or the state reported and the player toggled could belong to different players.
 */
#include "app/application_shop_services.h"

#include "library/library_sources.h"
#include "library/record_library_store.h"
#include "playback/demo_preview_player.h"
#include "playback/music_controller.h"

namespace halvane {

ApplicationShopServices::ApplicationShopServices(RecordLibraryStore& store, MusicController& music,
                                                 DemoPreviewPlayer& demo, LibrarySources& sources)
    : m_store(store)
    , m_music(music)
    , m_demo(demo)
    , m_sources(sources)
{
}

bool ApplicationShopServices::libraryHasTracks() const
{
    return !m_store.tracks().isEmpty();
}

QList<RecordAlbumItem> ApplicationShopServices::filteredItems() const
{
    return m_store.filteredItems();
}

LibraryBackend ApplicationShopServices::backend() const
{
    return m_store.backend();
}

std::optional<int> ApplicationShopServices::playNext(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    return m_store.playNext(items, fallbackIndex);
}

std::optional<int> ApplicationShopServices::playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    return m_store.playPrevious(items, fallbackIndex);
}

void ApplicationShopServices::playTrack(const RecordAlbumItem& item, int trackIndex)
{
    m_store.playTrack(item, trackIndex);
}

void ApplicationShopServices::refreshSessionIfNeeded()
{
    m_store.refreshSessionIfNeeded();
}

void ApplicationShopServices::stepDemo(int delta)
{
    m_demo.step(delta);
}

void ApplicationShopServices::toggleDemoPlayback()
{
    m_demo.togglePlayback();
}

QString ApplicationShopServices::nowPlayingTitle() const
{
    return m_music.currentTrack().title;
}

bool ApplicationShopServices::nowPlayingIsPlaying() const
{
    return m_music.isPlaying();
}

MusicSource ApplicationShopServices::nowPlayingSource() const
{
    return m_music.activeSource();
}

void ApplicationShopServices::toggleNowPlaying()
{
    m_music.togglePlayPause();
}

bool ApplicationShopServices::providerIsPlaying(LibraryBackend backend) const
{
    // A source with its own player answers for itself. For one without, the now-playing controller
    // does the playing, so its state is the answer.
    const LibrarySource& source = m_sources.of(backend);
    return source.hasOwnPlayer() ? source.isPlaying() : m_music.isPlaying();
}

void ApplicationShopServices::toggleProvider(LibraryBackend backend)
{
    // The same choice as in providerIsPlaying. Exactly one player is toggled; toggling both could
    // start one while pausing the other.
    LibrarySource& source = m_sources.of(backend);
    if (source.hasOwnPlayer())
        source.togglePlayPause();   // runs on by itself
    else
        m_music.togglePlayPause();
}

} // namespace halvane

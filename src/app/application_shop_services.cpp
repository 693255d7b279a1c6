#include "app/application_shop_services.h"

#include "library/record_library_store.h"
#include "playback/demo_preview_player.h"
#include "playback/music_controller.h"
#include "sources/apple_music/apple_music_source.h"
#include "sources/local/local_music_source.h"
#include "sources/spotify/spotify_source.h"

namespace halvane {

ApplicationShopServices::ApplicationShopServices(RecordLibraryStore& store, MusicController& music,
                                                 DemoPreviewPlayer& demo, AppleMusicSource& appleMusic,
                                                 LocalMusicSource& localMusic, SpotifySource& spotify)
    : m_store(store)
    , m_music(music)
    , m_demo(demo)
    , m_appleMusic(appleMusic)
    , m_localMusic(localMusic)
    , m_spotify(spotify)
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
    switch (backend) {
    case LibraryBackend::localFiles:
        return m_localMusic.isPlaying();
    case LibraryBackend::appleMusic:
        return m_appleMusic.isPlaying();
    case LibraryBackend::spotify:
        return m_spotify.isPlaying();
    case LibraryBackend::netease:
        return m_music.isPlaying();
    }
    return false;
}

void ApplicationShopServices::toggleProvider(LibraryBackend backend)
{
    switch (backend) {
    case LibraryBackend::localFiles:
        m_localMusic.togglePlayPause();
        break;
    case LibraryBackend::appleMusic:
        m_appleMusic.togglePlayPause();   // runs on by itself
        break;
    case LibraryBackend::spotify:
        m_spotify.togglePlayPause();
        break;
    case LibraryBackend::netease:
        m_music.togglePlayPause();
        break;
    }
}

} // namespace halvane

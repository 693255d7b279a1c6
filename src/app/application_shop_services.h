#pragma once

#include "shop/record_shop_services.h"

namespace halvane {

class AppleMusicSource;
class DemoPreviewPlayer;
class LocalMusicSource;
class MusicController;
class RecordLibraryStore;
class SpotifySource;

// The record shop's services over the application's store, now-playing
// controller, demo preview player and providers.
class ApplicationShopServices final : public RecordShopServices {
public:
    ApplicationShopServices(RecordLibraryStore& store, MusicController& music, DemoPreviewPlayer& demo,
                            AppleMusicSource& appleMusic, LocalMusicSource& localMusic, SpotifySource& spotify);

    bool libraryHasTracks() const override;
    QList<RecordAlbumItem> filteredItems() const override;
    LibraryBackend backend() const override;
    std::optional<int> playNext(const QList<RecordAlbumItem>& items, int fallbackIndex) override;
    std::optional<int> playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex) override;
    void playTrack(const RecordAlbumItem& item, int trackIndex) override;
    void refreshSessionIfNeeded() override;
    void stepDemo(int delta) override;
    void toggleDemoPlayback() override;
    QString nowPlayingTitle() const override;
    bool nowPlayingIsPlaying() const override;
    MusicSource nowPlayingSource() const override;
    void toggleNowPlaying() override;
    bool providerIsPlaying(LibraryBackend backend) const override;
    void toggleProvider(LibraryBackend backend) override;

private:
    RecordLibraryStore& m_store;
    MusicController& m_music;
    DemoPreviewPlayer& m_demo;
    AppleMusicSource& m_appleMusic;
    LocalMusicSource& m_localMusic;
    SpotifySource& m_spotify;
};

} // namespace halvane

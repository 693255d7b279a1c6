#pragma once

#include "shop/shop_transport_services.h"

namespace halvane {

class LibrarySources;
class MusicController;
class RecordLibraryStore;

// The shop's transport services over the application's record store,
// now-playing controller and library providers. Announces a change on every
// signal of the values it reads.
class StoreTransportServices final : public ShopTransportServices {
    Q_OBJECT
public:
    struct Parts {
        RecordLibraryStore& store;
        MusicController& music;
        const LibrarySources& sources;
    };

    explicit StoreTransportServices(const Parts& parts, QObject* parent = nullptr);

    int playingTrackIndexInAlbum() const override;
    PlaybackOrderMode playbackOrder() const override;
    void setPlaybackOrder(PlaybackOrderMode order) override;
    void setPlayingAlbumId(const QString& albumId) override;
    void setPlayingTrackIndexInAlbum(int index) override;
    void dispatchPlayback(const LibraryTrack& track) override;
    std::optional<int> playPrevious(const QList<RecordAlbumItem>& items, int currentIndex) override;
    TrackInfo currentTrack() const override;
    MusicSource activeSource() const override;
    void toggleController() override;
    void seekController(double seconds) override;
    void toggleProvider(LibraryBackend backend) override;
    void seekProvider(LibraryBackend backend, double seconds) override;

private:
    Parts m_parts;
};

} // namespace halvane

#pragma once

#include "sources/local/local_playback_host.h"

namespace halvane {

class RecordLibraryStore;

// Local playback's view of the application: the shared record store and the
// now-playing controller of the moment (MusicController::current()).
class StoreLocalPlaybackHost final : public LocalPlaybackHost {
public:
    explicit StoreLocalPlaybackHost(RecordLibraryStore& store) : m_store(store) {}

    bool isLocalBackendActive() const override;
    std::optional<QString> playingTrackId() const override;
    QList<LibraryTrack> shelfTracks() const override;
    QList<RecordAlbumItem> filteredItems() const override;
    void playNext(const QList<RecordAlbumItem>& items, int fallbackIndex) override;
    void playTrack(const RecordAlbumItem& item, int trackIndex) override;

    bool hasNowPlayingTrack() const override;
    void setNowPlayingPosition(double seconds) override;
    void setNowPlayingLyrics(const QList<LyricLine>& lines) override;
    std::optional<bool> nowPlayingIsPlaying() const override;
    void setNowPlayingIsPlaying(bool playing) override;

private:
    RecordLibraryStore& m_store;
};

} // namespace halvane

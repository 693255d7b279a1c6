#pragma once

#include "sources/local/local_playback_host.h"

namespace halvane {

class HandedNowPlayingTarget;
class RecordLibraryStore;

// Local playback's view of the application: the record store and the
// now-playing controller, reached through the target it is handed in (none
// handed: nothing is mirrored).
class StoreLocalPlaybackHost final : public LocalPlaybackHost {
public:
    StoreLocalPlaybackHost(RecordLibraryStore& store, HandedNowPlayingTarget& nowPlaying)
        : m_store(store)
        , m_nowPlaying(nowPlaying)
    {
    }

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
    void showMessage(const QString& message) override;

private:
    RecordLibraryStore& m_store;
    HandedNowPlayingTarget& m_nowPlaying;
};

} // namespace halvane

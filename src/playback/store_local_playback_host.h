#pragma once

#include "playback/music_controller.h"
#include "sources/local/local_playback_host.h"

#include <QPointer>

namespace halvane {

class RecordLibraryStore;

// Local playback's view of the application: the record store and the
// now-playing controller handed in (none: nothing is mirrored).
class StoreLocalPlaybackHost final : public LocalPlaybackHost {
public:
    explicit StoreLocalPlaybackHost(RecordLibraryStore& store) : m_store(store) {}

    // Mirrors local playback into `controller` (may be null) from now on.
    void handController(MusicController* controller) { m_controller = controller; }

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
    QPointer<MusicController> m_controller;
};

} // namespace halvane

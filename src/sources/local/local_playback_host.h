#pragma once

#include "model/library_track.h"
#include "model/lyric_line.h"
#include "model/record_album_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace halvane {

// What local playback needs of the record store and of the now-playing
// controller. GUI thread only. The now-playing operations do nothing while
// no controller exists.
class LocalPlaybackHost {
public:
    virtual ~LocalPlaybackHost() = default;

    // --- the record store
    virtual bool isLocalBackendActive() const = 0;
    virtual std::optional<QString> playingTrackId() const = 0;
    virtual QList<LibraryTrack> shelfTracks() const = 0;
    virtual QList<RecordAlbumItem> filteredItems() const = 0;
    // Starts the next track by the playback order (back here through `play`).
    virtual void playNext(const QList<RecordAlbumItem>& items, int fallbackIndex) = 0;
    virtual void playTrack(const RecordAlbumItem& item, int trackIndex) = 0;

    // --- the now-playing controller
    // A controller exists and its current index lies within its tracks.
    virtual bool hasNowPlayingTrack() const = 0;
    // Of the track at the current index, when there is one.
    virtual void setNowPlayingPosition(double seconds) = 0;
    virtual void setNowPlayingLyrics(const QList<LyricLine>& lines) = 0;
    // Nothing while no controller exists.
    virtual std::optional<bool> nowPlayingIsPlaying() const = 0;
    virtual void setNowPlayingIsPlaying(bool playing) = 0;
    // Tells the user something went wrong: a short message in the HUD and,
    // while the local source is the shop's, in the shop's status.
    virtual void showMessage(const QString& message) = 0;
};

} // namespace halvane

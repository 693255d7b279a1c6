#pragma once

#include "model/library_backend.h"
#include "model/library_track.h"
#include "model/lyric_line.h"

#include <QString>

namespace halvane {

// What the record store and the sources ask of the now-playing controller.
// They are handed one by the application (a HandedNowPlayingTarget, which
// passes the calls on while a controller exists).
class NowPlayingTarget {
public:
    virtual ~NowPlayingTarget();

    virtual bool isPlaying() const = 0;
    virtual void setIsPlaying(bool playing) = 0;
    virtual void togglePlayPause() = 0;

    // Players that run inside the application (local files) write the
    // position and lyrics of the shown record; nothing happens while there
    // is none.
    virtual bool hasCurrentTrack() const = 0;
    virtual void setCurrentTrackPosition(double seconds) = 0;
    virtual void setCurrentTrackLyrics(const QList<LyricLine>& lines) = 0;

    // Shows a track started from the record shelf as the only record.
    virtual void showLibraryTrack(const LibraryTrack& track, LibraryBackend backend, bool isPlaying) = 0;

    // A short message in the HUD capsule.
    virtual void showHUD(const QString& message) = 0;
};

} // namespace halvane

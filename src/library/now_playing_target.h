#pragma once

#include "model/library_backend.h"
#include "model/library_track.h"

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

    // A one-line command ("pause", "play", ...) to the Spotify app when it runs.
    virtual void sendSpotifyCommand(const QString& command) = 0;

    // Shows a track started from the record shelf as the only record.
    virtual void showLibraryTrack(const LibraryTrack& track, LibraryBackend backend, bool isPlaying) = 0;

    // A short message in the HUD capsule.
    virtual void showHUD(const QString& message) = 0;
};

} // namespace halvane

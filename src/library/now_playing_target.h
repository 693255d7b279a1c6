#pragma once

#include "model/library_backend.h"
#include "model/library_track.h"

#include <QString>

namespace halvane {

// What the record store asks of the now-playing controller. The controller
// registers itself as the current target while it exists; callers do
// nothing when there is none.
class NowPlayingTarget {
public:
    virtual ~NowPlayingTarget();

    // The registered target, or null.
    static NowPlayingTarget* current();

    virtual bool isPlaying() const = 0;
    virtual void setIsPlaying(bool playing) = 0;
    virtual void togglePlayPause() = 0;

    // A one-line command ("pause", "play", ...) to the Spotify app when it runs.
    virtual void sendSpotifyCommand(const QString& command) = 0;

    // Shows a track started from the record shelf as the only record.
    virtual void showLibraryTrack(const LibraryTrack& track, LibraryBackend backend, bool isPlaying) = 0;

    // A short message in the HUD capsule.
    virtual void showHUD(const QString& message) = 0;

protected:
    // Makes this the current target; a destroyed target unregisters itself.
    void makeCurrent();
};

} // namespace halvane

#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace halvane {

// What the rest of the application uses of the Spotify provider's playback.
// Main thread only.
class SpotifySource {
public:
    virtual ~SpotifySource() = default;

    virtual QCoro::Task<> playTrack(QString trackId) = 0;
    // Inverts the play state; read isPlaying() afterwards.
    virtual QCoro::Task<> togglePlayPause() = 0;
    virtual void seek(double seconds) = 0;
    virtual bool isPlaying() const = 0;
};

} // namespace halvane

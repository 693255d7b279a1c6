#pragma once

#include "library/library_track.h"

namespace halvane {

// What the rest of the application uses of the local music provider's
// player. Main thread only.
class LocalMusicSource {
public:
    virtual ~LocalMusicSource() = default;

    virtual void play(const LibraryTrack& track) = 0;
    virtual void pause() = 0;
    virtual void togglePlayPause() = 0;
    virtual void seek(double seconds) = 0;
    virtual bool isPlaying() const = 0;
};

} // namespace halvane

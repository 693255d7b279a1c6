#pragma once

#include "platform/music_library_items.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

// The music library's own player inside this application: one queued song,
// prepared and played asynchronously. GUI thread only. A failed step gives
// its error description; success gives none.
class ApplicationMusicPlayer {
public:
    enum class Status { stopped, playing, paused, interrupted, seekingForward, seekingBackward };

    virtual ~ApplicationMusicPlayer() = default;

    // Replaces the queue with this one song.
    virtual void setQueue(const MusicLibrarySong& song) = 0;
    virtual QCoro::Task<std::optional<QString>> prepareToPlay() = 0;
    virtual QCoro::Task<std::optional<QString>> play() = 0;
    virtual void pause() = 0;

    virtual Status playbackStatus() const = 0;
    // Seconds into the queued song.
    virtual double playbackTime() const = 0;
    virtual void setPlaybackTime(double seconds) = 0;
};

} // namespace halvane

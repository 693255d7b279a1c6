#pragma once

#include "model/live_track.h"

#include <optional>

namespace halvane {

// Asks a player application outside this one what it plays (the Music app,
// the Spotify app). A poll blocks while it runs, so the now-playing poll makes
// it off the GUI thread, one at a time; an implementation is safe to call
// from a worker while its owner lives.
class LiveTrackPoll {
public:
    virtual ~LiveTrackPoll() = default;

    // The application's current track; nothing when it does not run, is
    // stopped or gives no usable answer.
    virtual std::optional<LiveTrack> poll() = 0;
};

} // namespace halvane

#pragma once

#include "model/track_info.h"

namespace halvane {

// One report of an outside player: what it plays and whether it plays.
struct LiveTrack {
    TrackInfo track;
    bool isPlaying = false;

    bool operator==(const LiveTrack&) const = default;
};

} // namespace halvane

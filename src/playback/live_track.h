#pragma once

#include "library/track_info.h"

namespace halvane {

// A track another player is playing, with its play state.
struct LiveTrack {
    TrackInfo track;
    bool isPlaying = false;
};

} // namespace halvane

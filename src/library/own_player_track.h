#pragma once

#include "model/track_info.h"

#include <QString>

#include <optional>

namespace halvane {

// What a source's own player plays, as the now-playing state mirrors it in
// place of polling players outside the application: the record (without
// artwork bytes or lyrics), the cover's address as the player gives it and
// the play state.
struct OwnPlayerTrack {
    TrackInfo track;
    std::optional<QString> artworkAddress;
    bool isPlaying = false;
};

} // namespace halvane

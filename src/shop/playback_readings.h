#pragma once

#include "model/library_backend.h"
#include "model/player_reading.h"

#include <QString>

namespace halvane {

// Everything the shop's playback readers look at, read at one moment: the
// active source and its player's reading, and the now-playing controller's
// current track and play state. Filled by the shop's services.
struct PlaybackReadings {
    LibraryBackend backend = LibraryBackend::appleMusic;
    PlayerReading player;             // the active source's player

    QString trackId;                  // the controller's current track
    bool controllerPlaying = false;   // the controller's own flag

    bool operator==(const PlaybackReadings&) const = default;
};

} // namespace halvane

#pragma once

#include "model/library_backend.h"
#include "model/player_reading.h"

#include <QString>

#include <optional>

namespace halvane {

struct TrackInfo;

// Playback time and length as the widget shows them (their texts: formatTime
// in model/time_text.h).
namespace PlaybackTimes {

// A player's own clock, in seconds; a duration of 0 means not yet known.
struct Clock {
    double time = 0;
    double duration = 0;

    bool operator==(const Clock&) const = default;
};

// The album card's time and length: Apple Music and local files read the
// active source's player (with the track's length while the player reports
// none); NetEase and Spotify read the now-playing track.
Clock widgetTimes(LibraryBackend backend, const PlayerReading& player, const TrackInfo& track);


} // namespace PlaybackTimes

} // namespace halvane

#pragma once

#include "model/library_backend.h"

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

// The clocks of the library sources that report their own playback.
struct ProviderClocks {
    Clock appleMusic;
    Clock localFiles;
    Clock spotify;
};

// The album card's time and length: Apple Music and local files read their
// provider (with the track's length while the provider reports none);
// NetEase and Spotify read the now-playing track.
Clock widgetTimes(LibraryBackend backend, const ProviderClocks& providers, const TrackInfo& track);


} // namespace PlaybackTimes

} // namespace halvane

#pragma once

#include "model/library_backend.h"

#include <QString>

namespace halvane {

// The play state one library provider publishes.
struct ProviderPlayback {
    double time = 0;        // seconds
    double duration = 0;    // seconds, 0 while unknown
    QString title;          // what the provider reports playing now
    bool isPlaying = false;

    bool operator==(const ProviderPlayback&) const = default;
};

// Everything the shop's playback readers look at, read at one moment: the
// active source, each provider's published state and the now-playing
// controller's current track. Filled by the shop's services.
struct PlaybackReadings {
    LibraryBackend backend = LibraryBackend::appleMusic;
    ProviderPlayback appleMusic;      // title: the player's reported title
    bool appleMusicStopped = false;   // the player reports the stopped state
    ProviderPlayback localFiles;
    ProviderPlayback spotify;

    QString trackId;                  // the controller's current track
    QString trackTitle;
    double trackPosition = 0;
    double trackDuration = 0;
    bool controllerPlaying = false;   // the controller's own flag

    bool operator==(const PlaybackReadings&) const = default;
};

} // namespace halvane

#pragma once

#include "shop/playback_readings.h"

namespace halvane {

// The only way the shop reads the active source's playback: each reader
// gives one value of the active source's player reading (each source
// decides what its reading holds). Nothing is cached.
double currentPlaybackTime(const PlaybackReadings& r);
double currentPlaybackDuration(const PlaybackReadings& r);
QString currentPlaybackTitle(const PlaybackReadings& r);
bool isExternalPlayerStopped(const PlaybackReadings& r);
bool isBackendPlaying(const PlaybackReadings& r);

} // namespace halvane

#pragma once

#include "shop/playback_readings.h"

namespace halvane {

// The only way the shop reads the active source's playback: each reader
// picks, by the active source, the provider's value or the now-playing
// controller's current track. Nothing is cached; the Apple Music duration
// is taken as published, also when it is 0.
double currentPlaybackTime(const PlaybackReadings& r);
double currentPlaybackDuration(const PlaybackReadings& r);
QString currentPlaybackTitle(const PlaybackReadings& r);
bool isExternalPlayerStopped(const PlaybackReadings& r);
bool isBackendPlaying(const PlaybackReadings& r);

} // namespace halvane

/*
 * Picks single values out of the player part of a PlaybackReadings passed in, with no state and no
 * fallback when a value is empty or zero.
 */
#include "shop/shop_playback_readers.h"

namespace halvane {

double currentPlaybackTime(const PlaybackReadings& r)
{
    return r.player.position;
}

double currentPlaybackDuration(const PlaybackReadings& r)
{
    return r.player.duration;
}

QString currentPlaybackTitle(const PlaybackReadings& r)
{
    return r.player.title;
}

bool isExternalPlayerStopped(const PlaybackReadings& r)
{
    return r.player.stopped;
}

bool isBackendPlaying(const PlaybackReadings& r)
{
    return r.player.playing;
}

} // namespace halvane

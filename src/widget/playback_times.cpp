/*
 * Chooses between the player's clock and the track's own, as the backend's traits say.
 */
#include "widget/playback_times.h"

#include "model/library_backend_traits.h"
#include "model/track_info.h"

#include <algorithm>
#include <cmath>

namespace halvane::PlaybackTimes {

namespace {

Clock playerOrTrack(const PlayerReading& player, const TrackInfo& track)
{
    // Only the length falls back: a player at 12 s reporting 0 with a 200 s track gives 12 and
    // 200.
    return {player.position, player.duration > 0 ? player.duration : track.duration};
}

} // namespace

Clock widgetTimes(LibraryBackend backend, const PlayerReading& player, const TrackInfo& track)
{
    if (traitsOf(backend).widgetReadsSourceClock)
        return playerOrTrack(player, track);
    return {track.position, track.duration};
}

} // namespace halvane::PlaybackTimes

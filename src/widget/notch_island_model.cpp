/*
 * Stateless functions that turn player, track and island values into what the island shows and
 * where a tap seeks. The result depends on the arguments and fixed tables, so callers pass in
 * current values each time.
 */
#include "widget/notch_island_model.h"

#include "model/library_backend_traits.h"
#include "model/lyric_timing.h"
#include "model/track_info.h"

#include <algorithm>
#include <cmath>

namespace halvane::NotchIslandModel {

namespace {

// The track's length stands in only for a track of the active source: the
// demo record's length is no reading of a player that has played nothing.
double lengthOr(LibraryBackend backend, double providerDuration, const TrackInfo& track)
{
    const LibraryBackendTraits& traits = traitsOf(backend);
    if (providerDuration > 0 || !traits.islandFallsBackToTrackLength || track.source != traits.musicSource)
        return providerDuration;
    return track.duration;
}

} // namespace

Reading reading(LibraryBackend backend, const PlayerReading& player, const TrackInfo& track, bool playing)
{
    Reading result{player.position, lengthOr(backend, player.duration, track), playing};
    // Written as a negation so that NaN, which fails every comparison, also becomes 1, just as 0
    // or 0.4 does.
    if (!(result.duration >= 1))
        result.duration = 1;
    return result;
}

double islandWidth(bool expanded, bool hasHardwareNotch, double notchWidth)
{
    if (expanded)
        return kExpandedWidth;
    return hasHardwareNotch ? notchWidth + kNotchExtraWidth : kPlainPillWidth;
}

QString currentLyricLine(const TrackInfo& track, double time)
{
    const auto index = currentLyricIndex(track.syncedLyrics, time);
    return index ? track.syncedLyrics.at(*index).text : QString();
}

QString collapsedLine(const TrackInfo& track, double time)
{
    // Also empty while the current synced line has no text, so the title and artist stand in
    // during such gaps.
    const QString lyric = currentLyricLine(track, time);
    if (!lyric.isEmpty())
        return lyric;
    return track.title + QStringLiteral(" · ") + track.artist;
}

bool isIdleHidden(bool playing, bool expanded, bool sneakPeeking, bool hasHardwareNotch)
{
    return !playing && !expanded && !sneakPeeking && hasHardwareNotch;
}

std::optional<double> seekTarget(double x, double width, double duration)
{
    if (!(width > 0))
        return std::nullopt;
    // A tap at 150 on a bar 200 wide seeks to 180 in a track of 240; taps beyond either end clamp
    // to 0 or the full length.
    return std::clamp(x / width, 0.0, 1.0) * duration;
}

} // namespace halvane::NotchIslandModel

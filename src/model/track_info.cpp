/*
 * Picks the lyric line to show for a now-playing record: by line times if there are synced lines,
 * otherwise by the share of the track played. The text lookup tests the two lists in the same
 * order, so the index is used on the list it was made for.
 */
#include "model/track_info.h"

#include "model/lyric_timing.h"

#include <algorithm>

namespace halvane {

namespace {

// Synced lines are shown a little before they are sung.
constexpr double kSyncedLyricLead = 0.25;
constexpr double kPlainLyricMaxRatio = 0.999;

} // namespace

std::optional<int> TrackInfo::currentLyricIndex() const
{
    if (!syncedLyrics.isEmpty())
        return halvane::currentLyricIndex(syncedLyrics, position, kSyncedLyricLead);
    if (!lyrics.isEmpty() && duration > 0) {
        const double ratio = std::clamp(position / duration, 0.0, kPlainLyricMaxRatio);
        // For 10 lines at 50 of 200 seconds, 10 * 0.25 = 2.5 gives index 2.
        const int index = int(double(lyrics.size()) * ratio);
        return std::min(index, int(lyrics.size() - 1));
    }
    return std::nullopt;
}

QString TrackInfo::currentLyricText() const
{
    const auto index = currentLyricIndex();
    if (!syncedLyrics.isEmpty())
        return index ? syncedLyrics.at(*index).text : QString();
    if (!lyrics.isEmpty() && index)
        return lyrics.at(*index);
    return {};
}

} // namespace halvane

/*
 * Finds the current synced line by a backward scan, so later lines win over earlier ones.
 */
#include "model/lyric_timing.h"

namespace halvane {

std::optional<int> currentLyricIndex(const QList<LyricLine>& lines, double time, double lead)
{
    if (lines.isEmpty())
        return std::nullopt;
    const double shifted = time + lead;
    // Index 0 is left out because it is the answer with or without a match.
    for (qsizetype i = lines.size() - 1; i > 0; --i) {
        if (lines.at(i).time <= shifted)
            return int(i);
    }
    return 0;
}

} // namespace halvane

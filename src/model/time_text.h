#pragma once

#include <QString>

namespace halvane {

// Playback times as every view shows them: "m:ss" of the whole seconds,
// minutes without an upper bound ("125:00"). Negative, infinite or
// not-a-number values, and values too large to count, give "0:00".
QString formatTime(double seconds);

// How much of a track has played: time / duration within 0 ... 1; 0 without
// a duration (0 or less) and for a time that is not a number.
double playbackProgress(double time, double duration);

} // namespace halvane

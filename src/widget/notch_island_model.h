#pragma once

#include "model/library_backend.h"
#include "model/player_reading.h"

#include <QString>

#include <optional>

namespace halvane {

struct TrackInfo;

// The island's choices that do not depend on drawing: where its time,
// length and playing flag come from, its width, the lyric line, idle
// hiding and where a tap on the bar seeks.
namespace NotchIslandModel {

constexpr double kExpandedWidth = 384;
constexpr double kExpandedHeight = 152;
constexpr double kPlainPillWidth = 236;
constexpr double kNotchExtraWidth = 56;
constexpr double kIdleOpacity = 0.01;

struct Reading {
    double time = 0;
    double duration = 1;   // never below 1
    bool playing = false;

    bool operator==(const Reading&) const = default;
};

// Time and length from the active library source's player (for NetEase,
// the now-playing controller's track), the length falling back to the
// length of the source's own current track while the player reports none
// (never for Apple Music); `playing` is the active source's flag (for NetEase, the
// controller's).
Reading reading(LibraryBackend backend, const PlayerReading& player, const TrackInfo& track, bool playing);

double islandWidth(bool expanded, bool hasHardwareNotch, double notchWidth);

// The synced line at `time` (no lead), the first line before it, empty
// without synced lines.
QString currentLyricLine(const TrackInfo& track, double time);

// The collapsed line: the lyric line, else "title · artist".
QString collapsedLine(const TrackInfo& track, double time);

bool isIdleHidden(bool playing, bool expanded, bool sneakPeeking, bool hasHardwareNotch);

// The seek target for a tap at `x` on a bar `width` wide; nothing for a bar
// without width.
std::optional<double> seekTarget(double x, double width, double duration);

} // namespace NotchIslandModel

} // namespace halvane

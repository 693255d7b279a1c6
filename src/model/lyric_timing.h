#pragma once

#include "model/lyric_line.h"

#include <QList>

#include <optional>

namespace halvane {

// The synced lyric line being sung at `time` seconds, shown `lead` seconds
// early: the last line (in list order) whose time is at or before
// time + lead, found by a scan from the end. Before the first line, and for
// a time that is not a number, the first line; nothing for no lines.
// Every view that follows synced lyrics uses this with its own time source
// and lead.
std::optional<int> currentLyricIndex(const QList<LyricLine>& lines, double time, double lead = 0);

} // namespace halvane

#pragma once

#include "model/lyric_line.h"
#include "model/track_info.h"

#include <QList>

#include <functional>

namespace halvane {

// Synchronised lyrics for a now-playing record. The completion runs at most
// once, later, on the GUI thread (not at all while the same lookup runs).
class SyncedLyricsSource {
public:
    virtual ~SyncedLyricsSource() = default;
    virtual void fetchLyrics(const TrackInfo& track, std::function<void(QList<LyricLine>)> completion) = 0;
};

} // namespace halvane

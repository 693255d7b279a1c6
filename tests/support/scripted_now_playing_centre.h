#pragma once

#include "library/system_now_playing.h"
#include "model/live_track.h"

#include <QMutex>

namespace halvane::test {

// Stands in for the system's now-playing centre: answers "playing" from a set
// ask on (0: never), counting the asks. Asked from worker threads.
struct ScriptedNowPlayingCentre final : SystemNowPlaying {
    bool isAvailable() const override { return true; }
    void send(const QStringList&) override {}
    std::optional<LiveTrack> fetchNowPlaying() override
    {
        QMutexLocker lock(&mutex);
        ++asks;
        return LiveTrack{TrackInfo{}, playingFromAsk > 0 && asks >= playingFromAsk};
    }
    int askCount()
    {
        QMutexLocker lock(&mutex);
        return asks;
    }
    QMutex mutex;
    int asks = 0;
    int playingFromAsk = 0;   // 0: never playing
};

} // namespace halvane::test

#pragma once

#include "library/system_now_playing.h"

#include <QList>
#include <QStringList>

namespace halvane::test {

// A system now-playing centre that keeps the commands sent to it; its tool
// is installed while `available` says so. Nothing plays.
struct RecordingNowPlayingCentre final : SystemNowPlaying {
    bool isAvailable() const override { return available; }
    void send(const QStringList& arguments) override { sent.append(arguments); }
    std::optional<LiveTrack> fetchNowPlaying() override { return std::nullopt; }

    bool available = true;
    QList<QStringList> sent;
};

} // namespace halvane::test

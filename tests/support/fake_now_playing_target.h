#pragma once

#include "library/now_playing_target.h"

#include <QStringList>

namespace halvane::test {

// Stands in for the now-playing controller: the current target while it lives.
class FakeNowPlayingTarget final : public NowPlayingTarget {
public:
    struct Shown {
        LibraryTrack track;
        LibraryBackend backend;
        bool isPlaying;
    };

    FakeNowPlayingTarget() { makeCurrent(); }

    bool playing = false;
    int toggleCalls = 0;
    QStringList spotifyCommands;
    QList<Shown> shown;
    QStringList hudMessages;

    bool isPlaying() const override { return playing; }
    void setIsPlaying(bool value) override { playing = value; }
    void togglePlayPause() override
    {
        ++toggleCalls;
        playing = !playing;
    }
    void sendSpotifyCommand(const QString& command) override { spotifyCommands.append(command); }
    void showLibraryTrack(const LibraryTrack& track, LibraryBackend backend, bool isPlaying) override
    {
        shown.append({track, backend, isPlaying});
    }
    void showHUD(const QString& message) override { hudMessages.append(message); }
};

} // namespace halvane::test

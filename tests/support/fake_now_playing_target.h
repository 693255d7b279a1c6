/*
 * Records what library code tells the now-playing side, and answers its questions from plain
 * fields. When built with a holder, it hands itself over at once and withdraws on destruction, so
 * the holder must outlive it. Without one, the test passes it on by itself.
 */
#pragma once

#include "library/handed_now_playing_target.h"

#include <QStringList>

namespace halvane::test {

// Stands in for the now-playing controller; handed to `handedTo` (the
// target the code under test holds) while it lives.
class FakeNowPlayingTarget final : public NowPlayingTarget {
public:
    struct Shown {
        LibraryTrack track;
        LibraryBackend backend;
        bool isPlaying;
    };

    FakeNowPlayingTarget() = default;
    explicit FakeNowPlayingTarget(HandedNowPlayingTarget& handedTo) : m_handedTo(&handedTo) { handedTo.hand(this); }
    ~FakeNowPlayingTarget() override
    {
        if (m_handedTo)
            m_handedTo->hand(nullptr);
    }
    // A copy would withdraw the original from the holder when it was destroyed, so copying is
    // ruled out.
    FakeNowPlayingTarget(const FakeNowPlayingTarget&) = delete;
    FakeNowPlayingTarget& operator=(const FakeNowPlayingTarget&) = delete;

    bool playing = false;
    int toggleCalls = 0;
    bool hasTrack = true;
    QList<double> positions;
    QList<QList<LyricLine>> lyrics;
    QList<Shown> shown;
    QStringList hudMessages;

    bool isPlaying() const override { return playing; }
    void setIsPlaying(bool value) override { playing = value; }
    void togglePlayPause() override
    {
        ++toggleCalls;
        playing = !playing;
    }
    bool hasCurrentTrack() const override { return hasTrack; }
    void setCurrentTrackPosition(double seconds) override { positions.append(seconds); }
    void setCurrentTrackLyrics(const QList<LyricLine>& lines) override { lyrics.append(lines); }
    // The playing state goes into the record alone; `playing` and `hasTrack` stay as the test set
    // them.
    void showLibraryTrack(const LibraryTrack& track, LibraryBackend backend, bool isPlaying) override
    {
        shown.append({track, backend, isPlaying});
    }
    void showHUD(const QString& message) override { hudMessages.append(message); }

private:
    HandedNowPlayingTarget* m_handedTo = nullptr;
};

} // namespace halvane::test

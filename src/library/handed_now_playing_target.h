#pragma once

#include "library/now_playing_target.h"

#include <QObject>
#include <QPointer>

namespace halvane {

// A now-playing target that passes every call on to a target handed in later
// (the now-playing controller, which comes and goes with the application's
// music). While none is handed nothing plays and the commands are dropped.
class HandedNowPlayingTarget final : public NowPlayingTarget {
public:
    // Passes the calls on to `target` (not owned; may be null) from now on.
    // A target that is a QObject is dropped when it is destroyed; any other
    // is taken back (hand(nullptr)) before it goes.
    void hand(NowPlayingTarget* target);
    // The target the calls go to, or null.
    NowPlayingTarget* handed() const;

    bool isPlaying() const override;
    void setIsPlaying(bool playing) override;
    void togglePlayPause() override;
    bool hasCurrentTrack() const override;
    void setCurrentTrackPosition(double seconds) override;
    void setCurrentTrackLyrics(const QList<LyricLine>& lines) override;
    void showLibraryTrack(const LibraryTrack& track, LibraryBackend backend, bool isPlaying) override;
    void showHUD(const QString& message) override;

private:
    NowPlayingTarget* m_target = nullptr;
    QPointer<QObject> m_lifetime;   // the target as a QObject, when it is one
    bool m_followsLifetime = false;
};

} // namespace halvane

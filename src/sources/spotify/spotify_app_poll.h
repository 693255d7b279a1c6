#pragma once

#include "library/live_track_poll.h"
#include "model/live_track.h"

#include <QString>

#include <optional>

namespace halvane {

class ScriptRunner;
class Workspace;

// What the Spotify desktop app is playing, asked by script. Each poll blocks
// while its script runs, so it is made off the GUI thread, one at a time.
class SpotifyAppPoll final : public LiveTrackPoll {
public:
    static constexpr const char* kBundleId = "com.spotify.client";

    SpotifyAppPoll(ScriptRunner& runner, Workspace& workspace);

    // The app's current track; nothing when the app does not run, is
    // stopped, or gives a reply of fewer than eight fields.
    std::optional<LiveTrack> poll() override;

    static QString pollScript();
    // The live track made from a poll reply (exposed for tests).
    static std::optional<LiveTrack> track(const QString& reply);

private:
    ScriptRunner& m_runner;
    Workspace& m_workspace;
};

} // namespace halvane

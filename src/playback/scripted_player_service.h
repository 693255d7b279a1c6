#pragma once

#include "sources/spotify/spotify_app_poll.h"

#include <QString>

namespace halvane {

class Executor;
class ScriptRunner;
class Workspace;

// One-line commands to the Music app and the Spotify app ("next track",
// "playpause", "pause", ...). Each command is fire-and-forget: it runs on the
// player-command worker, in the order sent, and does nothing when the app
// does not run.
class ScriptedPlayerService final {
public:
    static constexpr const char* kMusicAppBundleId = "com.apple.Music";
    static constexpr const char* kSpotifyBundleId = SpotifyAppPoll::kBundleId;

    ScriptedPlayerService(ScriptRunner& runner, Workspace& workspace, Executor& commands);

    // The application's service, the one the composition root built on the
    // runner, the workspace and the player-command worker.
    static ScriptedPlayerService& shared();

    void sendMusicAppCommand(const QString& command);
    void sendSpotifyCommand(const QString& command);

private:
    void send(const QString& bundleIdentifier, const QString& scriptPrefix, const QString& command);

    ScriptRunner& m_runner;
    Workspace& m_workspace;
    Executor& m_commands;
};

} // namespace halvane

/*
 * Builds the scripted commands for the Spotify app, addressed by the same bundle id that the poll
 * uses.
 */
#include "sources/spotify/spotify_app_commands.h"

#include "sources/spotify/spotify_app_poll.h"

namespace halvane {

ScriptedAppCommands spotifyAppCommands(ScriptRunner& runner, Workspace& workspace, Executor& commands)
{
    return {runner, workspace, commands, QString::fromLatin1(SpotifyAppPoll::kBundleId), QStringLiteral("Spotify")};
}

} // namespace halvane

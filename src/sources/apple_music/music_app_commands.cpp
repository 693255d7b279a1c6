/*
 * Binds the general scripted-app commands to the Music app by supplying its bundle identifier and
 * application name.
 */
#include "sources/apple_music/music_app_commands.h"

#include "sources/apple_music/music_app_bridge.h"

namespace halvane {

ScriptedAppCommands musicAppCommands(ScriptRunner& runner, Workspace& workspace, Executor& commands)
{
    return {runner, workspace, commands, MusicAppBridge::kMusicAppBundleId, QStringLiteral("Music")};
}

} // namespace halvane

/*
 * Builds one-line AppleScript commands for the Music and Spotify apps and posts them to the
 * command executor, so callers return at once and get no result.
 */
#include "playback/scripted_player_service.h"

#include "platform/executor.h"
#include "platform/installed.h"
#include "platform/script_runner.h"
#include "platform/workspace.h"

namespace halvane {

ScriptedPlayerService::ScriptedPlayerService(ScriptRunner& runner, Workspace& workspace, Executor& commands)
    : m_runner(runner)
    , m_workspace(workspace)
    , m_commands(commands)
{
}

ScriptedPlayerService& ScriptedPlayerService::shared()
{
    return Installed<ScriptedPlayerService>::require("ScriptedPlayerService");
}

void ScriptedPlayerService::sendMusicAppCommand(const QString& command)
{
    send(QString::fromLatin1(kMusicAppBundleId), QStringLiteral("tell application \"Music\" to "), command);
}

void ScriptedPlayerService::sendSpotifyCommand(const QString& command)
{
    send(QString::fromLatin1(kSpotifyBundleId), QStringLiteral("tell application \"Spotify\" to "), command);
}

void ScriptedPlayerService::send(const QString& bundleIdentifier, const QString& scriptPrefix, const QString& command)
{
    // The task captures the runner and workspace rather than this object, so those two must
    // outlive any queued command.
    ScriptRunner* runner = &m_runner;
    Workspace* workspace = &m_workspace;
    m_commands.post([runner, workspace, bundleIdentifier, script = scriptPrefix + command] {
        // Checked on the worker just before the script runs, because telling an application that
        // isn't running would launch it.
        if (workspace->isRunning(bundleIdentifier))
            runner->run(script);
    });
}

} // namespace halvane

/*
 * Prefixes each short command with a fixed `tell application` phrase built once in the
 * constructor, then posts the script to the executor, whose task checks that the application runs
 * before running it.
 */
#include "platform/scripted_app_commands.h"

#include "platform/executor.h"
#include "platform/script_runner.h"
#include "platform/workspace.h"

namespace halvane {

ScriptedAppCommands::ScriptedAppCommands(ScriptRunner& runner, Workspace& workspace, Executor& commands,
                                         QString bundleId, QString appName)
    : m_runner(runner)
    , m_workspace(workspace)
    , m_commands(commands)
    , m_bundleId(std::move(bundleId))
    , m_scriptPrefix(QStringLiteral("tell application \"") + appName + QStringLiteral("\" to "))
{
}

void ScriptedAppCommands::send(const QString& command)
{
    // Pointers and copies are captured instead of `this`, so a queued task does not need this
    // object, only the runner and the workspace.
    ScriptRunner* runner = &m_runner;
    Workspace* workspace = &m_workspace;
    m_commands.post([runner, workspace, bundleIdentifier = m_bundleId, script = m_scriptPrefix + command] {
        if (workspace->isRunning(bundleIdentifier))
            runner->run(script);
    });
}

} // namespace halvane

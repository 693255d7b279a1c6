#pragma once

#include <QString>

namespace halvane {

class Executor;
class ScriptRunner;
class Workspace;

// One-line commands to one scripted application ("next track", "playpause",
// "pause", ...). Each command is fire-and-forget: it runs on the command
// worker, in the order sent, and does nothing when the application does not
// run.
class ScriptedAppCommands final {
public:
    // Commands to the application `appName` (as scripts name it), seen
    // running under `bundleId`; run through `runner` on `commands`.
    ScriptedAppCommands(ScriptRunner& runner, Workspace& workspace, Executor& commands, QString bundleId,
                        QString appName);

    void send(const QString& command);

private:
    ScriptRunner& m_runner;
    Workspace& m_workspace;
    Executor& m_commands;
    QString m_bundleId;
    QString m_scriptPrefix;
};

} // namespace halvane

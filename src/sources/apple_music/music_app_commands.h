#pragma once

#include "platform/scripted_app_commands.h"

namespace halvane {

// The Music app's one-line commands, run through `runner` on `commands`
// while `workspace` sees the app run.
ScriptedAppCommands musicAppCommands(ScriptRunner& runner, Workspace& workspace, Executor& commands);

} // namespace halvane

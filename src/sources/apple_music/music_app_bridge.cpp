/*
 * Runs Music app scripts on Qt's global thread pool, so that a slow script does not block the
 * caller, and resumes the awaiting coroutine with the trimmed output.
 */
#include "sources/apple_music/music_app_bridge.h"

#include "platform/installed.h"
#include "platform/script_runner.h"
#include "platform/workspace.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace halvane {

ScriptRunnerMusicAppBridge::ScriptRunnerMusicAppBridge(ScriptRunner& runner, Workspace& workspace)
    : m_runner(runner)
    , m_workspace(workspace)
{
}

ScriptRunnerMusicAppBridge& ScriptRunnerMusicAppBridge::shared()
{
    return Installed<ScriptRunnerMusicAppBridge>::require("ScriptRunnerMusicAppBridge");
}

bool ScriptRunnerMusicAppBridge::isMusicAppRunning() const
{
    return m_workspace.isRunning(kMusicAppBundleId);
}

QCoro::Task<std::optional<QString>> ScriptRunnerMusicAppBridge::run(QString script)
{
    ScriptRunner* runner = &m_runner;
    // The worker captures the runner's pointer and its own copy of the script, not the bridge or
    // the coroutine's frame; the runner must outlive the run.
    QFuture<std::optional<QString>> future = QtConcurrent::run([runner, script]() -> std::optional<QString> {
        const std::optional<QString> output = runner->run(script);
        // Keeps a failed run distinct from a script that returned empty text.
        if (!output)
            return std::nullopt;
        return output->trimmed();
    });
    const std::optional<QString> output = co_await future;
    co_return output;
}

} // namespace halvane

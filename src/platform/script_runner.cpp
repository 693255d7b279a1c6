/*
 * Hands a script as UTF-8 to the program named by an environment variable and returns its output
 * as text, or nothing when outputOf() gives no result. Only one trailing line break is cut, so
 * further ones stay in the text.
 */
#include "platform/script_runner.h"

#include "platform/bounded_process.h"
#include "platform/installed.h"
#include "platform/logging.h"

#include <QProcess>

namespace halvane {

ScriptRunner& ScriptRunner::shared()
{
    return Installed<ScriptRunner>::require("ScriptRunner");
}

bool ProcessScriptRunner::canRun() const
{
    // A variable set to an empty value counts as unset.
    return !qEnvironmentVariableIsEmpty(kRunnerVariable);
}

std::optional<QString> ProcessScriptRunner::run(const QString& source)
{
    QProcess process;
    process.setProgram(qEnvironmentVariable(kRunnerVariable));
    const ToolRun run = runBoundedProcess(process, m_timeLimitMs, source.toUtf8());
    const StepResult<QByteArray> result = ToolRunner::outputOf(run, lcPlatform(), QStringLiteral("script runner"));
    if (!result)
        return std::nullopt;

    QByteArray output = result.value();
    // The runner ends its result with one line break.
    if (output.endsWith('\n'))
        output.chop(1);
    return QString::fromUtf8(output);
}

} // namespace halvane

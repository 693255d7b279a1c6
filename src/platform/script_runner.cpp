#include "platform/script_runner.h"

#include "platform/bounded_process.h"
#include "platform/installed.h"
#include "platform/logging.h"

#include <QProcess>

namespace halvane {

ScriptRunner& ScriptRunner::shared()
{
    return Installed<ScriptRunner>::orDefault([]() -> ScriptRunner* { return new ProcessScriptRunner; });
}

std::optional<QString> ProcessScriptRunner::run(const QString& source)
{
    const QString program = qEnvironmentVariable(kRunnerVariable);
    if (program.isEmpty())
        return std::nullopt;

    QProcess process;
    process.setProgram(program);
    const std::optional<BoundedProcessResult> result = runBoundedProcess(process, m_timeLimitMs, source.toUtf8());
    if (!result || !result->succeeded) {
        qCInfo(lcPlatform) << "script failed or timed out";
        return std::nullopt;
    }

    QByteArray output = result->output;
    // The runner ends its result with one line break.
    if (output.endsWith('\n'))
        output.chop(1);
    return QString::fromUtf8(output);
}

} // namespace halvane

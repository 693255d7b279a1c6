/*
 * Runs a child process to its end within a time and output limit, without an event loop.
 * runBoundedProcess starts it, hands over the input, then alternates short waits with draining
 * both pipes until the process stops. When a limit is passed or the start fails, it leaves through
 * stopped, which kills the child and reports the reason in a fresh ToolRun, so partial output is
 * lost.
 */
#include "platform/bounded_process.h"

#include <QDeadlineTimer>

namespace halvane {

namespace {

constexpr int kPollSliceMs = 100;
constexpr int kKillWaitMs = 1000;

ToolRun stopped(QProcess& process, ToolRun::Outcome outcome)
{
    process.kill();
    // Gives the killed child up to a second to be seen as finished, before the caller goes on with
    // the process object.
    process.waitForFinished(kKillWaitMs);
    ToolRun run;
    run.outcome = outcome;
    return run;
}

} // namespace

ToolRun runBoundedProcess(QProcess& process, int timeLimitMs, const std::optional<QByteArray>& input)
{
    ToolRun run;
    // Nothing to start: the run goes back with ToolRun's default values.
    if (process.program().isEmpty())
        return run;
    // Started before the launch, so the time spent starting counts against the same limit.
    QDeadlineTimer deadline(timeLimitMs);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(input ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!process.waitForStarted(timeLimitMs))
        return stopped(process, process.error() == QProcess::Timedout ? ToolRun::Outcome::timedOut
                                                                       : ToolRun::Outcome::launchFailed);
    if (input) {
        process.write(*input);
        // The child sees the end of its input only once the channel closes; a tool that reads to
        // the end would otherwise wait until the time limit.
        process.closeWriteChannel();
    }

    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            return stopped(process, ToolRun::Outcome::timedOut);
        // Waits in slices of 1 to 100 ms: with 5000 ms left it waits 100, with 30 left it waits
        // 30. The lower bound keeps the wait from being zero or negative, as -1 would mean no
        // timeout. Short slices also let the deadline be checked while the child is silent.
        process.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(kPollSliceMs))));
        run.output += process.readAllStandardOutput();
        // Standard error is read and thrown away, to keep it from piling up.
        process.readAllStandardError();
        if (run.output.size() > kMaximumProcessOutputBytes)
            return stopped(process, ToolRun::Outcome::outputTooLarge);
    }
    // Picks up what arrived between the last read and the end of the process.
    run.output += process.readAllStandardOutput();
    run.exitCode = process.exitCode();
    run.outcome = process.exitStatus() == QProcess::NormalExit ? ToolRun::Outcome::exited : ToolRun::Outcome::crashed;
    return run;
}

} // namespace halvane

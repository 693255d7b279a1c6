/*
 * Runs outside tools in three ways: blocking, as a coroutine that hands the blocking run to a
 * separate thread pool, and detached. The first two yield a ToolRun whose outcome says how the run
 * ended, and outputOf() turns that into the captured bytes or a logged StepFailure. All three set
 * the process up through prepareProcess(), whose process group killGroup() relies on.
 */
#include "platform/tool_runner.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <signal.h>
#include <unistd.h>

namespace halvane {

namespace {

// How long one wait for output lasts before the limits are looked at again.
constexpr int kDrainSliceMs = 100;

// Each tool leads a process group of its own, so a time-out stops whatever
// the tool started as well.
void prepareProcess(QProcess& process, const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    // A tool that reads its input meets end of file at once instead of waiting for it. Error
    // output is discarded and never mixes with the captured output.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, where only async-signal-safe calls such as setpgid
    // are allowed. It makes the group id equal to the process id.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void killGroup(QProcess& process)
{
    const qint64 pid = process.processId();
    // A negative id signals the whole group. The guard matters because an id of 0 stays 0 when
    // negated, and kill(0) would hit the application's own group.
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    // Reaches the tool itself even if the group signal did not; the wait then collects the dead
    // child, within a bound.
    process.kill();
    process.waitForFinished(ToolRunner::kReapTimeMs);
}

QString secondsText(int ms)
{
    // 1500 gives `1.500s`, and 0 gives `0.001s`. The floor is needed because `timeout` takes a
    // duration of zero as no limit.
    return QString::number(qMax(1, ms) / 1000.0, 'f', 3) + u's';
}

} // namespace

ToolRun ToolRunner::runBlocking(const QString& program, const QStringList& arguments, int timeLimitMs,
                                const QProcessEnvironment& environment)
{
    ToolRun run;
    if (program.isEmpty())
        return run;
    // One deadline covers both launch and run, so a slow start leaves less time for the output.
    QDeadlineTimer deadline(qMax(0, timeLimitMs));
    QProcess process;
    prepareProcess(process, program, arguments, environment);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(qMax(1, int(deadline.remainingTime())))) {
        // Only a start that ran out of time counts as timed out; other start errors become
        // launchFailed, which failure() reports as notFound.
        run.outcome = process.error() == QProcess::Timedout ? ToolRun::Outcome::timedOut : ToolRun::Outcome::launchFailed;
        killGroup(process);
        return run;
    }
    // Drained as it comes, so a large report never blocks the tool and an
    // endless one is stopped at the limit.
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            killGroup(process);
            run.output.clear();   // a timed-out run is a failed one
            run.outcome = ToolRun::Outcome::timedOut;
            return run;
        }
        // With 250 ms left this waits 100, with 30 left it waits 30. The lower bound of 1 covers a
        // deadline that passes just after the check above.
        const int slice = int(qBound(qint64(1), deadline.remainingTime(), qint64(kDrainSliceMs)));
        if (!process.waitForReadyRead(slice) && process.state() != QProcess::NotRunning)
            process.waitForFinished(slice);   // output closed, or nothing yet: do not spin
        run.output += process.readAllStandardOutput();
        // Tested after the append, so the buffer can briefly exceed the limit by one read; exactly
        // the limit is still accepted.
        if (run.output.size() > kMaximumOutputBytes) {
            killGroup(process);
            run.output.clear();
            run.outcome = ToolRun::Outcome::outputTooLarge;
            return run;
        }
    }
    // Picks up the output of a tool that had already finished when the loop was first tested.
    run.output += process.readAllStandardOutput();
    run.exitCode = process.exitCode();
    // The exit code means something only after a normal exit, so readers of a ToolRun must look at
    // the outcome first, as failure() does.
    run.outcome = process.exitStatus() == QProcess::NormalExit ? ToolRun::Outcome::exited : ToolRun::Outcome::crashed;
    return run;
}

QCoro::Task<ToolRun> ToolRunner::run(QString program, QStringList arguments, int timeLimitMs,
                                     QProcessEnvironment environment)
{
    if (program.isEmpty())
        co_return ToolRun{};
    // The job owns copies, independent of the coroutine's frame. It holds a pool thread for the
    // tool's whole run, so further jobs queue once kPoolThreads are busy; the time limit starts
    // when the job does, not while it queues.
    QFuture<ToolRun> finished = QtConcurrent::run(&pool(), [program, arguments, timeLimitMs, environment] {
        return runBlocking(program, arguments, timeLimitMs, environment);
    });
    const ToolRun result = co_await finished;
    co_return result;
}

bool ToolRunner::startDetached(const QString& program, const QStringList& arguments, int timeLimitMs,
                               const QProcessEnvironment& environment)
{
    if (program.isEmpty())
        return false;
    QProcess process;
    // The time limit outlives the application: coreutils' timeout watches
    // the detached tool (and its process group) in our place.
    const QString watchdog = QStandardPaths::findExecutable(QStringLiteral("timeout"));
    if (!watchdog.isEmpty()) {
        // A limit of 2500 ms becomes `2.500s`: `timeout` asks the tool to end then, and kills it
        // if it is still there after the extra kReapTimeMs. Options after the program name belong
        // to the tool.
        QStringList watched{QStringLiteral("--kill-after=") + secondsText(kReapTimeMs), secondsText(timeLimitMs), program};
        watched += arguments;
        prepareProcess(process, watchdog, watched, environment);
    } else {
        prepareProcess(process, program, arguments, environment);
    }
    // Nobody is left to read the output after this call. The result tells only whether the start
    // worked, and with a watchdog that means the start of `timeout`.
    process.setStandardOutputFile(QProcess::nullDevice());
    return process.startDetached();
}

std::optional<StepFailure> ToolRun::failure(ExitStatus exitStatus) const
{
    switch (outcome) {
    case Outcome::missing:
    case Outcome::launchFailed:
        return StepFailure::notFound;
    case Outcome::timedOut:
        return StepFailure::timedOut;
    case Outcome::outputTooLarge:
        return StepFailure::badReply;
    case Outcome::crashed:
        // Ignoring the exit status forgives a crash or a non-zero code, but not a tool that failed
        // to start, ran out of time or wrote too much.
        return exitStatus == ExitStatus::ignored ? std::nullopt : std::optional(StepFailure::badReply);
    case Outcome::exited:
        break;
    }
    if (exitStatus == ExitStatus::ignored || exitCode == 0)
        return std::nullopt;
    return StepFailure::badReply;
}

QString ToolRun::failureDetail() const
{
    switch (outcome) {
    case Outcome::missing:
        return QStringLiteral("not installed");
    case Outcome::launchFailed:
        return QStringLiteral("could not be started");
    case Outcome::timedOut:
        return QStringLiteral("stopped at its time limit");
    case Outcome::outputTooLarge:
        return QStringLiteral("wrote more than %1 bytes").arg(ToolRunner::kMaximumOutputBytes);
    case Outcome::crashed:
        return QStringLiteral("crashed");
    case Outcome::exited:
        break;
    }
    // Meant for runs that failure() rejects; a successful one would read `exit status 0`.
    return QStringLiteral("exit status %1").arg(exitCode);
}

StepResult<QByteArray> ToolRunner::outputOf(const ToolRun& run, const QLoggingCategory& category, const QString& step,
                                            ToolRun::ExitStatus exitStatus)
{
    const std::optional<StepFailure> failure = run.failure(exitStatus);
    // With the exit status ignored, this can be the partial output of a crashed tool.
    if (!failure)
        return run.output;
    logStepFailure(category, step, *failure, run.failureDetail());
    return *failure;
}

bool ToolRunner::areSafeValues(const QStringList& values)
{
    for (const QString& value : values) {
        // A value such as `-x` could be taken for an option by the tool that receives it. Empty
        // values and an empty list pass.
        if (value.startsWith(u'-'))
            return false;
    }
    return true;
}

QThreadPool& ToolRunner::pool()
{
    // Never destroyed: quitting must not wait for a tool that is still running.
    static QThreadPool* const tools = [] {
        // Separate from Qt's global pool, whose threads these long blocking waits would tie up.
        auto* created = new QThreadPool;
        created->setMaxThreadCount(kPoolThreads);
        return created;
    }();
    return *tools;
}

} // namespace halvane

#pragma once

#include "platform/step_result.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QThreadPool;

namespace halvane {

// How one run of an outside tool ended.
struct ToolRun {
    enum class Outcome {
        missing,        // no program was given (the tool is not installed)
        launchFailed,
        timedOut,       // stopped at its time limit: a failed run
        outputTooLarge, // stopped for writing more than kMaximumOutputBytes: a failed run
        crashed,
        exited,
    };

    Outcome outcome = Outcome::missing;
    int exitCode = -1;
    QByteArray output;  // standard output, read to its end

    // The tool ended by itself, whatever its exit status.
    bool ranToEnd() const { return outcome == Outcome::exited; }
    // The tool ended by itself with status 0.
    bool succeeded() const { return ranToEnd() && exitCode == 0; }

    // Whether the exit status decides a run's success, or whatever the tool
    // wrote before it ended (even by crashing) is read.
    enum class ExitStatus { mustBeZero, ignored };

    // Why the run gave nothing usable, none when it did: the one reading of
    // outcomes. A missing tool or one that cannot be started is not found,
    // a run stopped at its time limit timed out, and a crash, a non-zero
    // status (when it matters) or too much output a bad reply.
    std::optional<StepFailure> failure(ExitStatus exitStatus = ExitStatus::mustBeZero) const;

    // The failure's own words for the log (outcome and status).
    QString failureDetail() const;
};

// Runs outside command-line tools: the program with an argument list, never
// through a shell, standard input empty, standard error discarded, and always
// within a time limit and an output limit. A tool still running at its time
// limit, or writing more than the output limit, is killed together with the
// processes it started, and its output dropped. Running logs nothing: the
// step that reads a run logs its failure.
class ToolRunner final {
public:
    // Runs the tool and blocks the calling thread until it has ended.
    static ToolRun runBlocking(const QString& program, const QStringList& arguments, int timeLimitMs,
                               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    // The same on the tools' own thread pool; the awaiting coroutine resumes
    // on its own thread.
    static QCoro::Task<ToolRun> run(QString program, QStringList arguments, int timeLimitMs,
                                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // Fire and forget: starts the tool detached, so quitting the application
    // does not stop it, and has it stopped at its time limit all the same.
    // False when nothing could be started.
    static bool startDetached(const QString& program, const QStringList& arguments, int timeLimitMs,
                              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    // The output a step reads from `run`, or its failure, logged once under
    // `category` with the step's name.
    static StepResult<QByteArray> outputOf(const ToolRun& run, const QLoggingCategory& category, const QString& step,
                                           ToolRun::ExitStatus exitStatus = ToolRun::ExitStatus::mustBeZero);

    // True when no value starts with "-", so none can be read as an option.
    static bool areSafeValues(const QStringList& values);

    // The pool that blocking runs use (never the global one).
    static QThreadPool& pool();

    static constexpr int kPoolThreads = 4;
    // Far above any real report (a page of tracks is tens of KB). Reading a
    // song search report costs about 0.7 s per MB (linear, mostly the JSON
    // parse), so the cap also bounds that time: weigh it if the cap grows.
    static constexpr qint64 kMaximumOutputBytes = 16LL * 1024 * 1024;
    // How long a killed tool gets to be reaped.
    static constexpr int kReapTimeMs = 2000;
};

} // namespace halvane

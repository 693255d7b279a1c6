#include "platform/bounded_process.h"

#include "platform/logging.h"

#include <QDeadlineTimer>

namespace halvane {

namespace {

constexpr int kPollSliceMs = 100;
constexpr int kKillWaitMs = 1000;

} // namespace

std::optional<BoundedProcessResult> runBoundedProcess(QProcess& process, int timeLimitMs,
                                                      const std::optional<QByteArray>& input)
{
    QDeadlineTimer deadline(timeLimitMs);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(input ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!process.waitForStarted(timeLimitMs))
        return std::nullopt;
    if (input) {
        process.write(*input);
        process.closeWriteChannel();
    }

    BoundedProcessResult result;
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(kKillWaitMs);
            return std::nullopt;
        }
        process.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(kPollSliceMs))));
        result.output += process.readAllStandardOutput();
        process.readAllStandardError();
        if (result.output.size() > kMaximumProcessOutputBytes) {
            qCWarning(lcPlatform, "%s wrote more than %lld bytes; stopped", qUtf8Printable(process.program()),
                      static_cast<long long>(kMaximumProcessOutputBytes));
            process.kill();
            process.waitForFinished(kKillWaitMs);
            return std::nullopt;
        }
    }
    result.output += process.readAllStandardOutput();
    result.succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

} // namespace halvane

#pragma once

#include <QByteArray>
#include <QProcess>

#include <optional>

namespace halvane {

// What a finished run of a child process wrote to standard output.
struct BoundedProcessResult {
    QByteArray output;
    bool succeeded = false;   // exited normally with status 0
};

// Starts the configured `process`, writes `input` to its standard input
// (then closes it), and drains standard output and standard error while
// waiting, so a chatty child never stalls on a full pipe. A child still
// running after `timeLimitMs`, or that writes more than
// kMaximumProcessOutputBytes, is killed. Nothing when the process cannot be
// started, ran out of time or wrote too much. Blocks the calling thread.
inline constexpr qint64 kMaximumProcessOutputBytes = 16LL * 1024 * 1024;

std::optional<BoundedProcessResult> runBoundedProcess(QProcess& process, int timeLimitMs,
                                                      const std::optional<QByteArray>& input = std::nullopt);

} // namespace halvane

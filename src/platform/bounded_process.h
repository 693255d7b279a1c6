#pragma once

#include "platform/tool_runner.h"

#include <QByteArray>
#include <QProcess>

#include <optional>

namespace halvane {

// Starts the configured `process`, writes `input` to its standard input
// (then closes it), and drains standard output and standard error while
// waiting, so a chatty child never stalls on a full pipe. A child still
// running after `timeLimitMs`, or that writes more than
// kMaximumProcessOutputBytes, is killed and its output dropped. The run is
// told as a tool run (ToolRun::failure reads it). Blocks the calling thread.
inline constexpr qint64 kMaximumProcessOutputBytes = ToolRunner::kMaximumOutputBytes;

ToolRun runBoundedProcess(QProcess& process, int timeLimitMs, const std::optional<QByteArray>& input = std::nullopt);

} // namespace halvane

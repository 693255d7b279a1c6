/*
 * Runs the tool once per reading and turns its output into a live track; the tool's path, the time
 * limit and the parsing come from SystemMediaBridge, and no state is kept here.
 */
#include "playback/media_control_now_playing.h"

#include "playback/system_media_bridge.h"
#include "platform/clock.h"
#include "platform/tool_runner.h"

namespace halvane {

bool MediaControlNowPlaying::isAvailable() const
{
    return !SystemMediaBridge::executablePath().isEmpty();
}

void MediaControlNowPlaying::send(const QStringList& arguments)
{
    SystemMediaBridge::send(arguments);
}

std::optional<LiveTrack> MediaControlNowPlaying::fetchNowPlaying()
{
    // Called off the GUI thread, where blocking on the run is fine.
    const QString tool = SystemMediaBridge::executablePath();
    // The tool may have gone since isAvailable() was asked.
    if (tool.isEmpty())
        return std::nullopt;
    const ToolRun run = ToolRunner::runBlocking(tool, {QStringLiteral("get")}, SystemMediaBridge::kReadTimeLimitMs);
    const StepResult<QByteArray> report = SystemMediaBridge::report(run);
    // A failed run and an empty report both count as no track.
    if (!report || report->isEmpty())
        return std::nullopt;
    return SystemMediaBridge::liveTrack(report.value(), Clock::system().now());
}

} // namespace halvane

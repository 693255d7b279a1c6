#pragma once

#include "model/music_source.h"
#include "model/live_track.h"
#include "playback/media_control_payload.h"
#include "platform/step_result.h"
#include "platform/tool_runner.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

class Clock;

// Reads and drives the system's now-playing centre through `media-control`.
// Runs whose exit status is not 0, or that hit their time limit, give
// nothing; commands are fire and forget.
class SystemMediaBridge final {
public:
    static constexpr int kReadTimeLimitMs = 5'000;      // one "get"
    static constexpr int kCommandTimeLimitMs = 5'000;   // one transport command
    static constexpr double kDefaultDuration = 200;
    static constexpr double kMinimumDuration = 1;

    struct SourceStyle {
        MusicSource source;
        QString accentHex;
    };

    // The tool's path, looked up anew; the empty text when missing.
    static QString executablePath();

    // Runs the tool on the tools' pool; its output when it exited with 0, or
    // why there is none (logged once under "halvane.playback").
    static QCoro::Task<StepResult<QByteArray>> run(QStringList arguments, int timeLimitMs = kReadTimeLimitMs);

    // The output of a finished "get" run, or why there is none (logged).
    static StepResult<QByteArray> report(const ToolRun& run);

    // Starts one command detached and forgets it; nothing without the tool.
    static void send(const QStringList& arguments);

    static void togglePlayPause();
    static void play();
    static void pause();
    static void previousTrack();
    static void nextTrack();
    // Seconds with the fraction dropped; nothing for a number that is not finite.
    static void seek(double seconds);
    static std::optional<QStringList> seekArguments(double seconds);

    // "get", read into a live track; nothing when there is no usable report.
    static QCoro::Task<std::optional<LiveTrack>> fetchNowPlaying(Clock& clock, int timeLimitMs = kReadTimeLimitMs);

    // The live track of a report, with its position carried forward to `now`.
    static std::optional<LiveTrack> liveTrack(const QByteArray& report, const QDateTime& now);
    static std::optional<LiveTrack> liveTrack(const MediaControlPayload& payload, const QDateTime& now);

    // Whether a record's id is that of a live track read from the centre.
    static bool isCentreTrackId(const QString& trackId);

    // The source and accent colour for a player's bundle identifier.
    static SourceStyle styleForBundle(const std::optional<QString>& bundleIdentifier);

    // An internet date-time with or without fractional seconds
    // ("2025-03-01T08:15:30.250Z", "2025-03-01T08:15:30+08:00").
    static std::optional<QDateTime> parseTimestamp(const QString& text);
};

} // namespace halvane

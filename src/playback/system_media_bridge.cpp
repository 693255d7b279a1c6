/*
 * Talks to the system's now-playing centre through the media-control command-line tool. Commands
 * are started detached and report nothing back; a fetch awaits "get", decodes its payload and
 * turns it into a LiveTrack. That step picks source and colours from the bundle identifier, builds
 * a stable id and works out the position from the report's age. A missing or malformed required
 * part gives an empty result instead of a partial track.
 */
#include "playback/system_media_bridge.h"

#include "platform/clock.h"
#include "platform/logging.h"
#include "platform/tool_locator.h"
#include "platform/tool_runner.h"


#include <cmath>

namespace halvane {

namespace {

const QString kToolName = QStringLiteral("media-control");
const QString kSecondaryHex = QStringLiteral("#12151E");
// Marks ids built from the centre's reports; isCentreTrackId recognises them by it, so both must
// use the same prefix.
const QString kTrackIdPrefix = QStringLiteral("sys-");

// Tried in order on the lower-cased bundle identifier; the first hit decides.
struct BundleRule {
    const char* needle;
    MusicSource source;
    const char* accentHex;
};

// Needles must be lower case, since the identifier is lowered before the search.
// "com.spotify.client" contains "spotify" and gets that row's source and accent.
constexpr BundleRule kBundleRules[] = {
    {"qqmusic", MusicSource::qqMusic, "#31C27C"},
    {"tencent", MusicSource::qqMusic, "#31C27C"},
    {"netease", MusicSource::netease, "#E60026"},
    {"163music", MusicSource::netease, "#E60026"},
    {"apple.music", MusicSource::appleMusic, "#FA243C"},
    {"spotify", MusicSource::spotify, "#1DB954"},
};

std::optional<QByteArray> decodeArtwork(const std::optional<QString>& base64)
{
    if (!base64 || base64->isEmpty())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The length check also rejects base64 without its padding: "QQ==" is accepted, "QQ" is not.
    if (!decoded || base64->size() % 4 != 0)
        return std::nullopt;
    return *decoded;
}

double positionOf(const MediaControlPayload& payload, double duration, const QDateTime& now)
{
    const double elapsed = payload.elapsedTime.value_or(0);
    const double rate = payload.playbackRate.value_or(1);
    double position = elapsed;
    // A playing track has moved on since the report was taken: 30 s elapsed at rate 1.5, reported
    // 4 s ago, gives 30 + 1.5 * 4 = 36 s. A timestamp in the future adds nothing, and one that
    // can't be parsed leaves the elapsed time as it is.
    if (payload.playing.value_or(false) && rate > 0 && payload.timestamp) {
        if (const auto takenAt = SystemMediaBridge::parseTimestamp(*payload.timestamp))
            position = elapsed + rate * qMax<qint64>(0, takenAt->msecsTo(now)) / 1000.0;
    }
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(position > 0))
        return 0;
    return qMin(position, duration);
}

} // namespace

QString SystemMediaBridge::executablePath()
{
    return ToolLocator::locate(kToolName, {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin")});
}

QCoro::Task<StepResult<QByteArray>> SystemMediaBridge::run(QStringList arguments, int timeLimitMs)
{
    const QString tool = executablePath();
    const ToolRun result = co_await ToolRunner::run(tool, arguments, timeLimitMs);
    // value(0) gives an empty string for an empty argument list, where an index would be out of
    // range.
    co_return ToolRunner::outputOf(result, lcPlayback(), kToolName + u' ' + arguments.value(0));
}

StepResult<QByteArray> SystemMediaBridge::report(const ToolRun& run)
{
    return ToolRunner::outputOf(run, lcPlayback(), kToolName + QStringLiteral(" get"));
}

void SystemMediaBridge::send(const QStringList& arguments)
{
    ToolRunner::startDetached(executablePath(), arguments, kCommandTimeLimitMs);
}

void SystemMediaBridge::togglePlayPause() { send({QStringLiteral("toggle-play-pause")}); }
void SystemMediaBridge::play() { send({QStringLiteral("play")}); }
void SystemMediaBridge::pause() { send({QStringLiteral("pause")}); }
void SystemMediaBridge::previousTrack() { send({QStringLiteral("previous-track")}); }
void SystemMediaBridge::nextTrack() { send({QStringLiteral("next-track")}); }

void SystemMediaBridge::seek(double seconds)
{
    if (const auto arguments = seekArguments(seconds))
        send(*arguments);
}

// Gives whole seconds, cut rather than rounded: 12.9 becomes "seek 12". NaN and infinity give no
// command, and the upper bound keeps the conversion within qint64.
std::optional<QStringList> SystemMediaBridge::seekArguments(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    // A position before the start is the start: "-5" would read as an option.
    const qint64 whole = qint64(qBound(0.0, std::trunc(seconds), 9.0e15));
    return QStringList{QStringLiteral("seek"), QString::number(whole)};
}

QCoro::Task<std::optional<LiveTrack>> SystemMediaBridge::fetchNowPlaying(Clock& clock, int timeLimitMs)
{
    const QStringList arguments{QStringLiteral("get")};
    const auto report = co_await run(arguments, timeLimitMs);
    if (!report || report->isEmpty())
        co_return std::nullopt;
    // The clock is read after the tool has answered, so the time spent waiting counts towards the
    // position too.
    co_return liveTrack(*report, clock.now());
}

std::optional<LiveTrack> SystemMediaBridge::liveTrack(const QByteArray& report, const QDateTime& now)
{
    const auto payload = MediaControlPayload::decode(report);
    if (!payload)
        return std::nullopt;
    return liveTrack(*payload, now);
}

std::optional<LiveTrack> SystemMediaBridge::liveTrack(const MediaControlPayload& payload, const QDateTime& now)
{
    if (!payload.title || payload.title->isEmpty())
        return std::nullopt;
    const QString& title = *payload.title;
    const QString artist = payload.artist.value_or(QStringLiteral("未知艺人"));
    const QString album = payload.album.value_or(QString());
    // Source and accent come from one rule, and the source's text then serves the id, the genre
    // and the caption lines.
    const SourceStyle style = styleForBundle(payload.bundleIdentifier);
    const QString sourceText = rawValue(style.source);

    TrackInfo info;
    // Built from source, title and artist alone, so repeated reports of one track give the same
    // id, which the poller compares to detect a new track.
    info.id = kTrackIdPrefix + sourceText + u'-' + title + u'-' + artist;
    info.title = title;
    info.artist = artist;
    info.album = album.isEmpty() ? sourceText : album;
    info.genre = sourceText;
    info.artworkData = decodeArtwork(payload.artworkData);
    info.accentHex = style.accentHex;
    info.secondaryHex = kSecondaryHex;
    // The duration is settled first because positionOf caps the position at it.
    info.duration = qMax(kMinimumDuration, payload.duration.value_or(kDefaultDuration));
    info.position = positionOf(payload, info.duration, now);
    info.lyrics = {QStringLiteral("正在通过 ") + sourceText + QStringLiteral(" 播放"),
                   QStringLiteral("《") + title + QStringLiteral("》— ") + artist};
    info.hotComment = QStringLiteral("已通过系统媒体中心实时同步 ") + sourceText + QStringLiteral(" 封面与播控。");
    info.hotCommentAuthor = sourceText;
    info.source = style.source;
    return LiveTrack{std::move(info), payload.playing.value_or(false)};
}

bool SystemMediaBridge::isCentreTrackId(const QString& trackId)
{
    return trackId.startsWith(kTrackIdPrefix);
}

SystemMediaBridge::SourceStyle SystemMediaBridge::styleForBundle(const std::optional<QString>& bundleIdentifier)
{
    // A missing identifier becomes an empty string, which contains no needle and so ends at the
    // systemMedia default.
    const QString lowered = bundleIdentifier.value_or(QString()).toLower();
    for (const BundleRule& rule : kBundleRules) {
        if (lowered.contains(QLatin1StringView(rule.needle)))
            return {rule.source, QString::fromLatin1(rule.accentHex)};
    }
    return {MusicSource::systemMedia, QStringLiteral("#7C5CFF")};
}

std::optional<QDateTime> SystemMediaBridge::parseTimestamp(const QString& text)
{
    // yyyy-MM-ddTHH:mm:ss, an optional fraction, then "Z" or ±HH:mm: the
    // fractional form and the plain form in one pass.
    const QStringView view(text);
    int at = 0;
    // Reads exactly `digits` ASCII digits at the shared cursor. The cursor moves only on success,
    // so a failed read consumes nothing.
    auto number = [&](int digits) -> std::optional<int> {
        if (at + digits > view.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            const QChar c = view[at + i];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        at += digits;
        return value;
    };
    auto literal = [&](char16_t expected) {
        if (at >= view.size() || view[at] != expected)
            return false;
        ++at;
        return true;
    };

    const auto year = number(4);
    // A missing separator leaves its field empty; the joint check below then rejects the whole
    // text, whatever the later fields read.
    const auto month = literal(u'-') ? number(2) : std::nullopt;
    const auto day = literal(u'-') ? number(2) : std::nullopt;
    const auto hour = literal(u'T') ? number(2) : std::nullopt;
    const auto minute = literal(u':') ? number(2) : std::nullopt;
    const auto second = literal(u':') ? number(2) : std::nullopt;
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    int ms = 0;
    if (literal(u'.')) {
        const int first = at;
        // Each digit is worth a tenth of the one before: ".25" gives 200 + 50 = 250 ms. From the
        // fourth digit the scale is 0, so ".1239" is cut to 123 ms.
        for (int scale = 100; at < view.size() && view[at].isDigit(); ++at, scale /= 10)
            ms += (view[at].unicode() - u'0') * scale;
        if (at == first)
            return std::nullopt;
    }
    int offsetSeconds = 0;
    if (!literal(u'Z')) {
        const bool ahead = literal(u'+');
        if (!ahead && !literal(u'-'))
            return std::nullopt;
        const auto offsetHours = number(2);
        const auto offsetMinutes = literal(u':') ? number(2) : std::nullopt;
        if (!offsetHours || !offsetMinutes || *offsetMinutes > 59)
            return std::nullopt;
        // "+05:30" gives 5 * 3600 + 30 * 60 = 19800 s, and "-08:00" gives -28800 s; "Z" skips this
        // and leaves 0.
        offsetSeconds = (ahead ? 1 : -1) * (*offsetHours * 3600 + *offsetMinutes * 60);
    }
    // Anything left after the zone makes the whole text invalid.
    if (at != view.size())
        return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, ms);
    // The digit checks let through values such as month 13 or hour 24; QDate and QTime reject them
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
}

} // namespace halvane

/*
 * Asks the Music app by AppleScript for its current track, splits the reply into fields and adds
 * the cover. `poll` first checks that the app can be asked, runs the state script and, for a
 * usable reply, goes on to `exportArtwork`. That has the app write the cover to a temporary file
 * and reads it back. Cover bytes are kept with their track id under a mutex, so repeated polls of
 * one track skip the export.
 */
#include "sources/apple_music/music_app_poll.h"

#include "library/scripted_app_reply.h"
#include "platform/bounded_file.h"
#include "platform/http_client.h"
#include "platform/script_runner.h"
#include "sources/apple_music/music_app_bridge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace halvane {

namespace {

QString joinLines(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list.join(u'\n');
}

// Outside text inside an AppleScript string literal stays literal text.
QString appleScriptStringLiteral(const QString& text)
{
    QString escaped = text;
    // Backslashes must be doubled before quotes are escaped; the other way round, the backslash
    // added before a quote would itself be doubled and the quote would end the literal. The text
    // a"b becomes "a\"b".
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

const ScriptedAppReply::AppStyle kMusicAppStyle{"am-", "Apple Music", "#FA243C", "#1C1C1E",
                                                "已同步 Apple Music 实时曲目与原图专辑封面。", MusicSource::appleMusic};

// The parts joined in `pollScript`, by index: 0 state, 1 id, 2 name, 3 artist, 4 album, 5
// duration, 6 position. The script, this count and the indexes used below must change together.
constexpr int kFieldCount = 7;

} // namespace

MusicAppPoll::MusicAppPoll(ScriptRunner& runner, Workspace& workspace)
    : m_runner(runner)
    , m_workspace(workspace)
{
}

MusicAppPoll::~MusicAppPoll() = default;

QString MusicAppPoll::pollScript()
{
    // The stopped check comes first because the lines after it need a current track.
    return joinLines({
        "tell application \"Music\"",
        "    if player state is stopped then return \"\"",
        "    set st to (player state as string)",
        "    set tName to name of current track",
        "    set tArtist to artist of current track",
        "    set tAlbum to album of current track",
        "    set tDur to duration of current track",
        "    set tPos to player position",
        "    set tId to database ID of current track",
        "    return st & \"|||\" & tId & \"|||\" & tName & \"|||\" & tArtist & \"|||\" & tAlbum & \"|||\" & tDur & \"|||\" & tPos",
        "end tell",
    });
}

QString MusicAppPoll::artworkExportScript(const QString& artworkPath)
{
    // The same file serves every export, so its end is set to 0 before writing; otherwise a
    // shorter cover would keep the tail of a longer one. "ok" is returned only after the file is
    // closed.
    QStringList lines = joinLines({
        "tell application \"Music\"",
        "    if (count of artworks of current track) > 0 then",
        "        set rawData to raw data of artwork 1 of current track",
        "        set outFile to open for access POSIX file %1 with write permission",
        "        set eof outFile to 0",
        "        write rawData to outFile",
        "        close access outFile",
        "        return \"ok\"",
        "    end if",
        "end tell",
        "return \"\"",
    }).split(u'\n');
    // Index 3 is the "open for access" line; a line added above it in the script would shift the
    // index and leave %1 unfilled.
    lines[3] = lines[3].replace(QStringLiteral("%1"), appleScriptStringLiteral(artworkPath));
    return lines.join(u'\n');
}

std::optional<LiveTrack> MusicAppPoll::track(const QString& reply, std::optional<QByteArray> artwork)
{
    const auto fields = ScriptedAppReply::fields(reply, kFieldCount);
    if (!fields)
        return std::nullopt;
    LiveTrack live = ScriptedAppReply::liveTrack(*fields, kMusicAppStyle);
    live.track.artworkData = std::move(artwork);
    // An unreadable number does not discard the track: the duration becomes the unknown value and
    // the position 0.
    live.track.duration = ScriptedAppReply::readNumber(fields->at(5)).value_or(ScriptedAppReply::kUnknownDuration);
    live.track.position = ScriptedAppReply::readNumber(fields->at(6)).value_or(0);
    return live;
}

std::optional<LiveTrack> MusicAppPoll::poll()
{
    if (!ScriptedAppReply::canAsk(m_runner, m_workspace, MusicAppBridge::kMusicAppBundleId))
        return std::nullopt;
    const std::optional<QString> reply = m_runner.run(pollScript());
    const auto fields = ScriptedAppReply::fields(reply, kFieldCount);
    if (!fields)
        return std::nullopt;
    // The reply is split above because the id is needed before the track is built: id 42 gives the
    // cover key "am-42". A failed export passes on no cover, and the track is still reported.
    return track(*reply, exportArtwork(QString::fromLatin1(kMusicAppStyle.idPrefix) + fields->at(1)));
}

QString MusicAppPoll::artworkFilePath()
{
    // A private file of our own (mode 0600, unpredictable name) rather than a
    // fixed shared path that another user could plant or read.
    if (!m_artworkFile) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/halvane_am_art_XXXXXX.dat"));
        // Opening creates the file and fixes its name; closing leaves it on disk until the object
        // is destroyed. The member is set only on success, so a failed attempt is tried again at
        // the next export.
        if (!file->open())
            return {};
        file->close();
        m_artworkFile = std::move(file);
    }
    return m_artworkFile->fileName();
}

std::optional<QByteArray> MusicAppPoll::exportArtwork(const QString& trackId)
{
    // Held through the script and the read, since callers share one file and one remembered cover.
    QMutexLocker lock(&m_artworkMutex);
    // Empty remembered bytes do not count as a hit, so such a track is exported again.
    if (m_artworkTrackId == trackId && !m_artworkBytes.isEmpty())
        return m_artworkBytes;
    const QString path = artworkFilePath();
    if (path.isEmpty())
        return std::nullopt;
    // Covers a script that could not be run as well as the empty reply for a track without
    // artwork.
    if (m_runner.run(artworkExportScript(path)) != QStringLiteral("ok"))
        return std::nullopt;
    // The player wrote the file; read it as any outside image.
    const std::optional<QByteArray> read = BoundedFile::read(path, HttpClient::kMaximumImageBytes);
    if (!read)
        return std::nullopt;
    const QByteArray bytes = *read;
    // The id and bytes change together, after a successful read; any earlier failure leaves the
    // previous pair intact.
    m_artworkTrackId = trackId;
    m_artworkBytes = bytes;
    return bytes;
}

} // namespace halvane

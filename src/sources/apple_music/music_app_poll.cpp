#include "playback/scripted_player_polls.h"

#include "playback/scripted_player_service.h"
#include "platform/bounded_file.h"
#include "platform/http_client.h"
#include "platform/script_runner.h"
#include "platform/workspace.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cmath>

namespace halvane {

namespace {

const QString kFieldSeparator = QStringLiteral("|||");

QString joinLines(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list.join(u'\n');
}

bool isPlayingState(const QString& state)
{
    return state.toLower() == QLatin1String("playing");
}

// Outside text inside an AppleScript string literal stays literal text.
QString appleScriptStringLiteral(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

} // namespace

ScriptedPlayerPolls::ScriptedPlayerPolls(ScriptRunner& runner, Workspace& workspace)
    : m_runner(runner)
    , m_workspace(workspace)
{
}

ScriptedPlayerPolls::~ScriptedPlayerPolls() = default;

QString ScriptedPlayerPolls::musicAppPollScript()
{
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

QString ScriptedPlayerPolls::spotifyPollScript()
{
    return joinLines({
        "tell application \"Spotify\"",
        "    if player state is stopped then return \"\"",
        "    set st to (player state as string)",
        "    set tId to id of current track",
        "    set tName to name of current track",
        "    set tArtist to artist of current track",
        "    set tAlbum to album of current track",
        "    set tArt to artwork url of current track",
        "    set tDur to duration of current track",
        "    set tPos to player position",
        "    return st & \"|||\" & tId & \"|||\" & tName & \"|||\" & tArtist & \"|||\" & tAlbum & \"|||\" & tArt & \"|||\" & tDur & \"|||\" & tPos",
        "end tell",
    });
}

QString ScriptedPlayerPolls::artworkExportScript(const QString& artworkPath)
{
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
    lines[3] = lines[3].replace(QStringLiteral("%1"), appleScriptStringLiteral(artworkPath));
    return lines.join(u'\n');
}

std::optional<double> ScriptedPlayerPolls::readNumber(const QString& field)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(field).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = field.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QStringList> ScriptedPlayerPolls::replyFields(const std::optional<QString>& reply, int minimumCount)
{
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const QStringList fields = reply->split(kFieldSeparator);
    if (fields.size() < minimumCount)
        return std::nullopt;
    return fields;
}

namespace {

// The fields both apps report the same way: state, id, name, artist, album.
struct AppStyle {
    const char* idPrefix;
    const char* name;           // also the genre and the comment's author
    const char* accentHex;
    const char* secondaryHex;
    const char* hotComment;
    MusicSource source;
};

LiveTrack appTrack(const QStringList& f, const AppStyle& style)
{
    TrackInfo track;
    const QString name = QString::fromUtf8(style.name);
    track.id = QString::fromLatin1(style.idPrefix) + f[1];
    track.title = f[2];
    track.artist = f[3];
    track.album = f[4];
    track.genre = name;
    track.accentHex = QString::fromLatin1(style.accentHex);
    track.secondaryHex = QString::fromLatin1(style.secondaryHex);
    track.lyrics = {QString::fromUtf8("正在通过 ") + name + QString::fromUtf8(" 播放"),
                    QString::fromUtf8("《") + track.title + QString::fromUtf8("》— ") + track.artist};
    track.hotComment = QString::fromUtf8(style.hotComment);
    track.hotCommentAuthor = name;
    track.source = style.source;
    return LiveTrack{track, isPlayingState(f[0])};
}

const AppStyle kMusicAppStyle{"am-", "Apple Music", "#FA243C", "#1C1C1E", "已同步 Apple Music 实时曲目与原图专辑封面。",
                              MusicSource::appleMusic};
const AppStyle kSpotifyStyle{"sp-", "Spotify", "#1DB954", "#121212", "已同步 Spotify 实时曲目与高清专辑封面。",
                             MusicSource::spotify};

} // namespace

std::optional<LiveTrack> ScriptedPlayerPolls::musicAppTrack(const QString& reply, std::optional<QByteArray> artwork)
{
    const auto fields = replyFields(reply, 7);
    if (!fields)
        return std::nullopt;
    LiveTrack live = appTrack(*fields, kMusicAppStyle);
    live.track.artworkData = std::move(artwork);
    live.track.duration = readNumber(fields->at(5)).value_or(kUnknownDuration);
    live.track.position = readNumber(fields->at(6)).value_or(0);
    return live;
}

std::optional<LiveTrack> ScriptedPlayerPolls::spotifyTrack(const QString& reply)
{
    const auto fields = replyFields(reply, 8);
    if (!fields)
        return std::nullopt;
    LiveTrack live = appTrack(*fields, kSpotifyStyle);
    const QUrl artwork(fields->at(5), QUrl::StrictMode);
    if (artwork.isValid() && !artwork.scheme().isEmpty())
        live.track.artworkURL = artwork;
    if (const auto ms = readNumber(fields->at(6)))
        live.track.duration = *ms > 10000 ? *ms / 1000 : *ms;
    else
        live.track.duration = kUnknownDuration;
    live.track.position = readNumber(fields->at(7)).value_or(0);
    return live;
}

bool ScriptedPlayerPolls::canAsk(const char* bundleIdentifier) const
{
    return m_runner.canRun() && m_workspace.isRunning(QString::fromLatin1(bundleIdentifier));
}

std::optional<LiveTrack> ScriptedPlayerPolls::pollMusicApp()
{
    if (!canAsk(ScriptedPlayerService::kMusicAppBundleId))
        return std::nullopt;
    const std::optional<QString> reply = m_runner.run(musicAppPollScript());
    const auto fields = replyFields(reply, 7);
    if (!fields)
        return std::nullopt;
    return musicAppTrack(*reply, exportMusicAppArtwork(QStringLiteral("am-") + fields->at(1)));
}

std::optional<LiveTrack> ScriptedPlayerPolls::pollSpotifyApp()
{
    if (!canAsk(ScriptedPlayerService::kSpotifyBundleId))
        return std::nullopt;
    const std::optional<QString> reply = m_runner.run(spotifyPollScript());
    if (!reply)
        return std::nullopt;
    return spotifyTrack(*reply);
}

QString ScriptedPlayerPolls::artworkFilePath()
{
    // A private file of our own (mode 0600, unpredictable name) rather than a
    // fixed shared path that another user could plant or read.
    if (!m_artworkFile) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/halvane_am_art_XXXXXX.dat"));
        if (!file->open())
            return {};
        file->close();
        m_artworkFile = std::move(file);
    }
    return m_artworkFile->fileName();
}

std::optional<QByteArray> ScriptedPlayerPolls::exportMusicAppArtwork(const QString& trackId)
{
    QMutexLocker lock(&m_artworkMutex);
    if (m_artworkTrackId == trackId && !m_artworkBytes.isEmpty())
        return m_artworkBytes;
    const QString path = artworkFilePath();
    if (path.isEmpty())
        return std::nullopt;
    if (m_runner.run(artworkExportScript(path)) != QStringLiteral("ok"))
        return std::nullopt;
    // The player wrote the file; read it as any outside image.
    const std::optional<QByteArray> read = BoundedFile::read(path, HttpClient::kMaximumImageBytes);
    if (!read)
        return std::nullopt;
    const QByteArray bytes = *read;
    m_artworkTrackId = trackId;
    m_artworkBytes = bytes;
    return bytes;
}

} // namespace halvane

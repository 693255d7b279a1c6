/*
 * Runs ncm-cli, turns its JSON into TrackInfo records and uses the same path to find covers.
 * Output goes from runStep() to parseSongs(), which locates the song list with findSongArray() and
 * converts the usable entries with songTrack(). searchCover() builds keywords and hands them to
 * searchSongs(), which filters the parsed songs by title plus album or artist. These reads block
 * the calling thread, while play() goes through runDetached() and does not wait for the tool.
 * Failures along the way come back as empty lists, empty optionals or an empty match.
 */
#include "sources/netease/netease_cli.h"

#include "platform/installed.h"
#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli_client.h"
#include "media/itunes_search.h"
#include "platform/tool_locator.h"
#include "platform/tool_runner.h"
#include "platform/http_client.h"
#include "platform/logging.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace halvane {

namespace {

// Stands in for a missing album name and is also the genre of these records. searchCover()
// compares against it so that the placeholder is not used as a search keyword.
const QString kNetEaseAlbum = QString::fromUtf8("网易云音乐");

// The order of the keys is their priority. Only JSON strings count, so a numeric "id" is passed
// over here and is picked up by originalId() instead.
std::optional<QString> firstString(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

// An empty array passes too, so a caller that needs an entry must test for that itself.
bool isArrayOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            return false;
    }
    return true;
}

// A JSON number that holds a whole value.
std::optional<qint64> integerValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The minimum qint64 doubles as the "not whole" marker: 12.0 gives 12, while 12.5 gives the
    // marker and so nothing. A real value equal to the minimum is refused as well.
    const qint64 integer = value.toInteger(std::numeric_limits<qint64>::min());
    if (integer == std::numeric_limits<qint64>::min() || double(integer) != number)
        return std::nullopt;
    return integer;
}

// Builds a record from one song object whose fields may go by several names. The position is the
// entry's index in the song array and matters only for the id of a song that has none of its own.
TrackInfo songTrack(const QJsonObject& song, qsizetype position)
{
    const QJsonObject album = song.value(QLatin1String("album")).isObject()
        ? song.value(QLatin1String("album")).toObject()
        : song.value(QLatin1String("al")).toObject();

    TrackInfo track;
    const std::optional<QString> original = NetEaseCLI::originalId(song);
    const std::optional<QString> encrypted = firstString(song, {"encryptedId", "encrypted_id", "songId", "id"});
    track.title = song.value(QLatin1String("name")).isString() ? song.value(QLatin1String("name")).toString()
                                                               : song.value(QLatin1String("title")).toString();
    // The original id comes first, then the encrypted one. With neither, index and title form the
    // id: entry 3 titled "Blue" becomes "ncm-3-Blue", which changes when the list is reordered.
    if (original)
        track.id = QStringLiteral("ncm-") + *original;
    else if (encrypted)
        track.id = QStringLiteral("ncm-") + *encrypted;
    else
        track.id = QStringLiteral("ncm-") + QString::number(position) + u'-' + track.title;
    track.artist = NetEaseCLI::artistName(song);
    if (album.value(QLatin1String("name")).isString())
        track.album = album.value(QLatin1String("name")).toString();
    else if (song.value(QLatin1String("albumName")).isString())
        track.album = song.value(QLatin1String("albumName")).toString();
    else
        track.album = kNetEaseAlbum;
    track.genre = kNetEaseAlbum;

    // The song's own cover fields go before the album's, and "cover" is the last resort.
    std::optional<QString> cover = firstString(song, {"coverImgUrl", "picUrl"});
    if (!cover)
        cover = firstString(album, {"picUrl", "coverImgUrl"});
    if (!cover)
        cover = firstString(song, {"cover"});
    if (cover) {
        // Web covers only: tool output must not point the loader at local files.
        const QUrl url(NetEaseCLI::normalizeCoverURL(*cover), QUrl::StrictMode);
        if (HttpClient::isWebUrl(url))
            track.artworkURL = url;
    }
    track.accentHex = QStringLiteral("#E60026");
    track.secondaryHex = QStringLiteral("#1A1216");

    double duration = NetEaseCLI::kDefaultDurationMs;
    if (song.value(QLatin1String("duration")).isDouble())
        duration = song.value(QLatin1String("duration")).toDouble();
    else if (song.value(QLatin1String("dt")).isDouble())
        duration = song.value(QLatin1String("dt")).toDouble();
    // The unit is judged by size: 210000 is taken as milliseconds and becomes 210 seconds, while
    // 210 is kept as seconds. The default goes through the same division, so it must stay in
    // milliseconds.
    if (duration > 10000)
        duration /= 1000;
    // Zero and negative durations are raised to one second.
    track.duration = qMax(1.0, duration);

    track.isLiked = song.value(QLatin1String("liked")).toBool(false);
    track.lyrics = {QString::fromUtf8("网易云音乐 · ") + track.album,
                    QString::fromUtf8("《") + track.title + QString::fromUtf8("》— ") + track.artist};
    track.hotComment = QString::fromUtf8("长按方向键快速翻阅你的网易云专辑封面，松手即可由云音乐 App 播放。");
    track.hotCommentAuthor = kNetEaseAlbum;
    track.source = MusicSource::netease;
    track.neteaseEncryptedId = encrypted;
    track.neteaseOriginalId = original;
    return track;
}

} // namespace

NetEaseCLI& NetEaseCLI::shared()
{
    return Installed<NetEaseCLI>::require("NetEaseCLI");
}

QStringList NetEaseCLI::candidateFolders()
{
    return {QDir::homePath() + QStringLiteral("/.local/bin"), QStringLiteral("/usr/local/bin"),
            QStringLiteral("/opt/homebrew/bin")};
}

std::optional<QString> NetEaseCLI::executablePath()
{
    // ToolLocator reports a missing tool as empty text; it becomes nullopt here so that callers
    // have one test to make.
    const QString path = ToolLocator::locate(QLatin1String(kToolName), candidateFolders());
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

StepResult<QByteArray> NetEaseCLI::runStep(const QString& path, const QStringList& arguments)
{
    // The tool gets the extended PATH of NetEaseCliClient, not the bare inherited one.
    const ToolRun run = ToolRunner::runBlocking(path, arguments, kRunTimeLimitMs, NetEaseCliClient::environment());
    // Only the subcommand goes into the step name, so ids and keywords stay out of it. value(0)
    // yields empty text for an empty list, where an index would be out of range.
    const QString step = QLatin1String(kToolName) + u' ' + arguments.value(0);
    return ToolRunner::outputOf(run, lcNetEase(), step);
}

std::optional<QByteArray> NetEaseCLI::run(const QString& path, const QStringList& arguments)
{
    return runStep(path, arguments).toOptional();
}

void NetEaseCLI::runDetached(const QStringList& arguments)
{
    const std::optional<QString> path = executablePath();
    if (!path)
        return;
    ToolRunner::startDetached(*path, arguments, kRunTimeLimitMs, NetEaseCliClient::environment());
}

void NetEaseCLI::play(const TrackInfo& track)
{
    if (!track.neteaseEncryptedId)
        return;
    if (const auto arguments = NcmCliCommands::playSong(*track.neteaseEncryptedId, track.neteaseOriginalId))
        runDetached(*arguments);
}

QList<TrackInfo> NetEaseCLI::dailyRecommendations(int limit)
{
    const std::optional<QString> path = executablePath();
    if (!path)
        return {};
    const StepResult<QByteArray> output = runStep(*path, NcmCliCommands::recommendDaily(limit));
    // A failed run and a run without output look the same to the caller: an empty list.
    if (!output || output->isEmpty())
        return {};
    return parseSongs(*output);
}

// Reads the songs in the order of the tool's list. Malformed JSON gives an empty list, while an
// unusable entry is skipped and the rest are still read.
QList<TrackInfo> NetEaseCLI::parseSongs(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonArray songs = findSongArray(root);
    QList<TrackInfo> tracks;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (!songs[i].isObject())
            continue;
        QJsonObject song = songs[i].toObject();
        // Some entries wrap the song in a "song" member; the fields are then read from the inner
        // object.
        if (song.value(QLatin1String("song")).isObject())
            song = song.value(QLatin1String("song")).toObject();
        const QJsonValue name = song.value(QLatin1String("name"));
        const QJsonValue title = song.value(QLatin1String("title"));
        // A string "name" wins over "title" even when it is empty, the same choice songTrack()
        // makes, so a record is not created with an empty title.
        const QString text = name.isString() ? name.toString() : title.toString();
        if ((!name.isString() && !title.isString()) || text.isEmpty())
            continue;
        tracks.append(songTrack(song, i));
    }
    return tracks;
}

// Searches in three steps: the known list names in priority order, then "data", then the remaining
// members. An array passed in is returned as it is. For {"data":{"dailySongs":[...]}} the first
// step finds nothing at the top, and the recursion into "data" returns the inner array.
QJsonArray NetEaseCLI::findSongArray(const QJsonValue& value)
{
    if (value.isArray())
        return value.toArray();
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    for (const char* key : {"records", "songs", "tracks", "queue", "list", "items", "dailySongs", "resources", "result"}) {
        // Empty arrays do not end the search, so an empty "records" does not hide a filled
        // "songs".
        const QJsonValue member = object.value(QLatin1String(key));
        if (member.isArray() && !member.toArray().isEmpty())
            return member.toArray();
    }
    const QLatin1String data("data");
    if (object.contains(data)) {
        const QJsonArray found = findSongArray(object.value(data));
        if (!found.isEmpty())
            return found;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == data)
            continue;   // searched above: a second look doubles the time with every level
        const QJsonValue member = it.value();
        // Under an unknown name, an array counts as songs only when it holds nothing but objects
        // and the first has a "name" or "title". This keeps unrelated arrays from being taken for
        // the list.
        if (isArrayOfObjects(member) && !member.toArray().isEmpty()) {
            const QJsonObject first = member.toArray().first().toObject();
            if (first.contains(QLatin1String("name")) || first.contains(QLatin1String("title")))
                return member.toArray();
        } else if (member.isObject()) {
            const QJsonArray found = findSongArray(member);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

// A non-empty single text wins. Otherwise the names in the artist list are joined, so A and B give
// "A / B"; when no name is found, a fixed text for an unknown artist is returned.
QString NetEaseCLI::artistName(const QJsonObject& song)
{
    for (const char* key : {"artist", "artistName"}) {
        const QJsonValue value = song.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    QJsonValue list = song.value(QLatin1String("artists"));
    if (!isArrayOfObjects(list))
        list = song.value(QLatin1String("ar"));
    if (isArrayOfObjects(list)) {
        QStringList names;
        for (const QJsonValue& entry : list.toArray()) {
            const QJsonValue name = entry.toObject().value(QLatin1String("name"));
            if (name.isString())
                names.append(name.toString());
        }
        if (!names.isEmpty())
            return names.join(QStringLiteral(" / "));
    }
    return QString::fromUtf8("未知艺人");
}

// Prefers "originalId", as a whole number or as text, and falls back to "id" only when that is a
// whole number. A text "id" is left for songTrack() to take as the encrypted id.
std::optional<QString> NetEaseCLI::originalId(const QJsonObject& song)
{
    const QJsonValue original = song.value(QLatin1String("originalId"));
    if (const auto number = integerValue(original))
        return QString::number(*number);
    if (original.isString())
        return original.toString();
    if (const auto number = integerValue(song.value(QLatin1String("id"))))
        return QString::number(*number);
    return std::nullopt;
}

QString NetEaseCLI::normalizeCoverURL(const QString& address)
{
    QString text = address;
    text.replace(QStringLiteral("http://"), QStringLiteral("https://"));
    if (!text.contains(QLatin1String(kImageHost)))
        return text;
    // The old query is cut off before the size is added, so "x.jpg?param=50y50" becomes
    // "x.jpg?param=800y800" and not an address with two queries. Other hosts keep their query.
    return text.section(u'?', 0, 0) + QLatin1String(kCoverSizeQuery);
}

std::optional<NetEaseCoverMatch> NetEaseCLI::searchSongs(const QString& path, const QString& keyword,
                                                         const QString& title, const QString& artist,
                                                         const QString& album)
{
    const auto command = NcmCliCommands::searchSong(keyword, kSearchLimit);
    if (!command)
        return std::nullopt;
    const StepResult<QByteArray> output = runStep(path, *command);
    if (!output || output->isEmpty())
        return std::nullopt;
    const QList<TrackInfo> songs = parseSongs(*output);
    // Returns the first song whose title and second field both match. The field is passed as a
    // member pointer, so one loop serves album and artist. Songs with neither cover nor id are
    // passed over, since stopping at one would end the search with an empty match.
    const auto firstMatch = [&](auto secondField, const QString& wanted) -> std::optional<NetEaseCoverMatch> {
        for (const TrackInfo& song : songs) {
            if (ITunesSearch::fuzzyMatch(song.title, title) && ITunesSearch::fuzzyMatch(song.*secondField, wanted)
                && (song.artworkURL || song.neteaseOriginalId))
                return NetEaseCoverMatch{song.artworkURL, song.neteaseOriginalId};
        }
        return std::nullopt;
    };
    // An album match anywhere in the list goes before an artist match, even one further up. With
    // both texts empty nothing can match, since a title alone is not enough.
    if (!album.isEmpty()) {
        if (auto match = firstMatch(&TrackInfo::album, album))
            return match;
    }
    if (!artist.isEmpty())
        return firstMatch(&TrackInfo::artist, artist);
    return std::nullopt;
}

// Tries title with album, title with artist, then the album alone, and stops at the first match.
// Each run may take 20 seconds, so three that hang block for about a minute.
NetEaseCoverMatch NetEaseCLI::searchCover(const QString& rawTitle, const QString& rawArtist, const QString& rawAlbum)
{
    const std::optional<QString> path = executablePath();
    if (!path)
        return {};
    const QString title = rawTitle.trimmed();
    const QString artist = rawArtist.trimmed();
    const QString album = rawAlbum.trimmed();
    const auto search = [&](const QString& keyword) { return searchSongs(*path, keyword, title, artist, album); };

    std::optional<NetEaseCoverMatch> found;
    // An album named like the title, ignoring case, would only repeat the same words in the
    // keyword, so this search is skipped.
    if (!album.isEmpty() && album != kNetEaseAlbum && album.toLower() != title.toLower())
        found = search(title + u' ' + album);
    if (!found && !artist.isEmpty())
        found = search(title + u' ' + artist);
    // Album names of up to three UTF-16 units are not searched on their own.
    if (!found && album.size() > 3 && album != kNetEaseAlbum)
        found = search(album);
    return found.value_or(NetEaseCoverMatch{});
}

} // namespace halvane

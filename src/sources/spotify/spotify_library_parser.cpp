/*
 * Reads already decoded Web API JSON into playlist and track values; it sends no requests and
 * keeps no state between calls. The two page functions separate a malformed page (`items` is not
 * an array, so nullopt) from an empty one (an empty list). For tracks there are two steps:
 * trackObjects unwraps the elements of a page, and track turns one such object into a
 * LibraryTrack. A missing id or name drops the entry, while other missing fields fall back to a
 * default.
 */
#include "sources/spotify/spotify_library_parser.h"

#include "model/genre_classifier.h"
#include "platform/http_client.h"
#include "sources/spotify/spotify_source.h"

#include <QJsonArray>
#include <QUrl>

#include <cmath>
#include <limits>

namespace halvane {

namespace {

// In seconds, like LibraryTrack's duration; it stands in when a track's `duration_ms` is not a
// number.
constexpr double kDefaultDurationSeconds = 210;
constexpr int kLikedSongsSpecialType = 5;
const QString kUnknownArtist = QStringLiteral("未知歌手");

// An empty JSON string counts as present and comes back as an empty QString; a number, null or
// missing key gives nullopt.
std::optional<QString> text(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The `url` of the first dictionary in `images`, when it is an http or https
// address with a host: the cover loader gets web addresses only.
std::optional<QString> firstImageUrl(const QJsonObject& object)
{
    // toArray() yields an empty array for anything that is not one, so a null or missing `images`
    // also ends here. Later images are not tried when the first is unusable.
    const QJsonArray images = object.value(QLatin1String("images")).toArray();
    if (images.isEmpty() || !images.first().isObject())
        return std::nullopt;
    const std::optional<QString> url = text(images.first().toObject(), QLatin1String("url"));
    if (!url || !HttpClient::isWebUrl(QUrl(*url, QUrl::StrictMode)))
        return std::nullopt;
    return url;
}

// `total` of a dictionary when it is an integer from 0 to the largest int,
// else 0.
int integerTotal(const QJsonValue& container)
{
    const QJsonValue total = container.toObject().value(QLatin1String("total"));
    if (!total.isDouble())
        return 0;
    const double value = total.toDouble();
    // The range test is negated so that NaN fails it too, and it comes before the cast because
    // converting an out-of-range double to int is undefined. 37.0 gives 37, while 12.5, -1 and
    // 2147483648 give 0.
    if (!(value >= 0 && value <= double(std::numeric_limits<int>::max())) || value != std::trunc(value))
        return 0;
    return int(value);
}

// Artists without a text `name` are left out, so two named ones and one unnamed give "A / B"; with
// no names at all the placeholder is used.
QString artistText(const QJsonObject& object)
{
    QStringList names;
    const QJsonArray artists = object.value(QLatin1String("artists")).toArray();
    for (const QJsonValue& artist : artists) {
        if (const std::optional<QString> name = text(artist.toObject(), QLatin1String("name")))
            names.append(*name);
    }
    return names.isEmpty() ? kUnknownArtist : names.join(QStringLiteral(" / "));
}

} // namespace

NetEasePlaylistSummary SpotifyLibraryParser::likedSongsEntry()
{
    NetEasePlaylistSummary liked;
    liked.id = SpotifySource::kLikedPlaylistId;
    liked.name = QStringLiteral("收藏的歌曲 (Liked Songs)");
    liked.specialType = kLikedSongsSpecialType;
    return liked;
}

std::optional<QList<NetEasePlaylistSummary>> SpotifyLibraryParser::playlists(const QJsonObject& page,
                                                                             const QString& userId)
{
    const QJsonValue items = page.value(QLatin1String("items"));
    if (!items.isArray())
        return std::nullopt;
    QList<NetEasePlaylistSummary> result;
    for (const QJsonValue& value : items.toArray()) {
        const QJsonObject item = value.toObject();
        const std::optional<QString> id = text(item, QLatin1String("id"));
        const std::optional<QString> name = text(item, QLatin1String("name"));
        if (!id || !name)
            continue;
        const QString owner = text(item.value(QLatin1String("owner")).toObject(), QLatin1String("id")).value_or(QString());
        const bool collaborative = item.value(QLatin1String("collaborative")).toBool(false);
        // With user id "u1", a playlist owned by "u2" stays only if it is collaborative. A missing
        // owner id reads as an empty string and is therefore treated as somebody else's.
        if (!userId.isEmpty() && owner != userId && !collaborative)
            continue;
        NetEasePlaylistSummary entry;
        entry.id = *id;
        entry.name = *name;
        // The count sits in an object under `items` or, failing that, `tracks`: `"items":
        // {"total": 12}` gives 12. If neither is usable the count is 0 and the playlist is still
        // listed.
        const QJsonValue counted = item.value(QLatin1String("items")).isObject() ? item.value(QLatin1String("items"))
                                                                                 : item.value(QLatin1String("tracks"));
        entry.trackCount = integerTotal(counted);
        entry.coverURL = firstImageUrl(item);
        result.append(entry);
    }
    return result;
}

std::optional<QList<QJsonObject>> SpotifyLibraryParser::trackObjects(const QJsonObject& page)
{
    const QJsonValue items = page.value(QLatin1String("items"));
    if (!items.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue& value : items.toArray()) {
        const QJsonObject element = value.toObject();
        // Elements holding neither object, such as one with a null `track`, are skipped, so the
        // result can be shorter than the page's `items`.
        if (element.value(QLatin1String("item")).isObject())
            objects.append(element.value(QLatin1String("item")).toObject());
        else if (element.value(QLatin1String("track")).isObject())
            objects.append(element.value(QLatin1String("track")).toObject());
    }
    return objects;
}

std::optional<LibraryTrack> SpotifyLibraryParser::track(const QJsonObject& object, qint64 addTime)
{
    const std::optional<QString> id = text(object, QLatin1String("id"));
    const std::optional<QString> name = text(object, QLatin1String("name"));
    if (!id || !name)
        return std::nullopt;
    const QJsonObject album = object.value(QLatin1String("album")).toObject();
    LibraryTrack track;
    track.id = *id;
    track.title = *name;
    track.artist = artistText(object);
    // A track without album data becomes its own album: its id and title fill the album fields, so
    // neither is left empty for want of an album.
    track.albumId = text(album, QLatin1String("id")).value_or(*id);
    track.albumName = text(album, QLatin1String("name")).value_or(*name);
    const QJsonValue durationMs = object.value(QLatin1String("duration_ms"));
    // Milliseconds become seconds: 215500 gives 215.5.
    track.duration = durationMs.isDouble() ? durationMs.toDouble() / 1000.0 : kDefaultDurationSeconds;
    track.coverURL = firstImageUrl(album);
    track.addTime = addTime;
    // Must follow the title, artist and album assignments, since the genre is derived from those
    // final values, fallbacks included.
    track.genre = classifyGenre(track.title, track.artist, track.albumName);
    return track;
}

} // namespace halvane

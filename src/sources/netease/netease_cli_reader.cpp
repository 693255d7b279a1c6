/*
 * Turns the JSON text written by the tool into playlist summaries and library tracks, keeping no
 * state between calls. Both parsers unwrap the "data" member first, demand a list made up of
 * objects, then convert it entry by entry. A wrong outer shape empties the result, while an entry
 * lacking a string id or name is merely left out. Covers pass through one shared normaliser, and
 * ordering the playlists is a separate step that parsing does not perform.
 */
#include "sources/netease/netease_cli_reader.h"

#include "model/genre_classifier.h"
#include "platform/http_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace halvane {

namespace {

// The array's objects, or nothing when any element is not an object.
std::optional<QList<QJsonObject>> objectsOf(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    const QJsonArray array = value.toArray();
    objects.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

// An empty string still counts as present; a missing key, a null or a number gives none.
std::optional<QString> stringMember(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A whole number, or `fallback` for anything else (fractions included).
qint64 integerMember(const QJsonObject& object, QLatin1StringView key, qint64 fallback = 0)
{
    return object.value(key).toInteger(fallback);
}

// Text that does not parse leaves a null document, which is not an object, so a null value is
// returned; a missing "data" key gives an undefined one. Both fail the callers' isObject() and
// isArray() tests, so bad output needs no error path of its own.
QJsonValue dataOf(const QByteArray& output)
{
    const QJsonDocument document = QJsonDocument::fromJson(output);
    return document.isObject() ? document.object().value(QLatin1StringView("data")) : QJsonValue();
}

// Entries without a string name are skipped, but a single element that is not an object discards
// all the names, because objectsOf() then gives nothing. "A" and "B" become "A / B"; with no name
// left, the placeholder is used.
QString artistText(const QJsonValue& artists)
{
    QStringList names;
    if (const auto entries = objectsOf(artists)) {
        for (const QJsonObject& entry : *entries) {
            if (auto name = stringMember(entry, QLatin1StringView("name")))
                names.append(*name);
        }
    }
    return names.isEmpty() ? QStringLiteral("未知歌手") : names.join(QStringLiteral(" / "));
}

std::optional<QString> qualityTagOf(const QJsonObject& track)
{
    // A missing or non-text level reads as an empty string, which matches neither tag. Lowercasing
    // lets "HiRes" match too.
    const QString level = track.value(QLatin1StringView("maxBrLevel")).toString().toLower();
    if (level == QLatin1StringView("hires"))
        return QStringLiteral("Hi-Res");
    if (level == QLatin1StringView("lossless"))
        return QStringLiteral("Lossless");
    return std::nullopt;
}

QString albumIdOf(const QJsonObject& album)
{
    if (auto id = stringMember(album, QLatin1StringView("id")))
        return *id;
    const QJsonValue number = album.value(QLatin1StringView("originalId"));
    // The two fallbacks differ, so a fraction gives itself away: 12.5 yields -1 and 0, while 12
    // yields 12 twice.
    if (number.isDouble() && number.toInteger(-1) == number.toInteger(0))   // a whole number
        return QString::number(number.toInteger());
    return {};
}

std::optional<LibraryTrack> trackOf(const QJsonObject& object)
{
    const auto id = stringMember(object, QLatin1StringView("id"));
    const auto title = stringMember(object, QLatin1StringView("name"));
    if (!id || !title)
        return std::nullopt;
    LibraryTrack track;
    track.id = *id;
    track.title = *title;
    track.originalId = integerMember(object, QLatin1StringView("originalId"));
    // Divided as a double, so 215500 becomes 215.5; a missing or non-numeric duration becomes 0.
    track.duration = object.value(QLatin1StringView("duration")).toDouble(0) / 1000.0;
    track.artist = artistText(object.value(QLatin1StringView("artists")));
    // The title stands in for the album name until an album object with a string name replaces it
    // below.
    track.albumName = *title;
    const QJsonValue album = object.value(QLatin1StringView("album"));
    if (album.isObject()) {
        const QJsonObject albumObject = album.toObject();
        track.albumId = albumIdOf(albumObject);
        if (auto name = stringMember(albumObject, QLatin1StringView("name")))
            track.albumName = *name;
    }
    track.coverURL = NetEaseCliReader::normalizeCoverURL(stringMember(object, QLatin1StringView("coverImgUrl")));
    track.qualityTag = qualityTagOf(object);
    const QJsonValue extMap = object.value(QLatin1StringView("extMap"));
    if (extMap.isObject())
        track.addTime = integerMember(extMap.toObject(), QLatin1StringView("addTime"));
    // Has to follow the assignments above, since it reads the title, the artist text and the final
    // album name.
    track.genre = classifyGenre(track.title, track.artist, track.albumName);
    return track;
}

} // namespace

QList<NetEasePlaylistSummary> NetEaseCliReader::parsePlaylists(const QByteArray& output)
{
    QList<NetEasePlaylistSummary> playlists;
    const QJsonValue data = dataOf(output);
    if (!data.isObject())
        return playlists;
    const auto records = objectsOf(data.toObject().value(QLatin1StringView("records")));
    if (!records)
        return playlists;
    for (const QJsonObject& record : *records) {
        const auto id = stringMember(record, QLatin1StringView("id"));
        const auto name = stringMember(record, QLatin1StringView("name"));
        if (!id || !name)
            continue;
        NetEasePlaylistSummary playlist;
        playlist.id = *id;
        playlist.name = *name;
        playlist.originalId = integerMember(record, QLatin1StringView("originalId"));
        // The clamp works on 64 bits before the cast, so 3000000000 becomes INT_MAX instead of
        // wrapping, and -3 becomes 0.
        playlist.trackCount = int(qBound(qint64(0), integerMember(record, QLatin1StringView("trackCount")), qint64(INT_MAX)));
        playlist.specialType = int(integerMember(record, QLatin1StringView("specialType")));
        playlist.coverURL = normalizeCoverURL(stringMember(record, QLatin1StringView("coverImgUrl")));
        playlists.append(playlist);
    }
    return playlists;
}

QList<LibraryTrack> NetEaseCliReader::parseTrackPage(const QByteArray& output)
{
    QList<LibraryTrack> tracks;
    const auto objects = objectsOf(dataOf(output));
    if (!objects)
        return tracks;
    tracks.reserve(objects->size());
    for (const QJsonObject& object : *objects) {
        // A dropped entry shortens the list, so its size can be below the number of entries in the
        // output.
        if (auto track = trackOf(object))
            tracks.append(std::move(*track));
    }
    return tracks;
}

QList<NetEasePlaylistSummary> NetEaseCliReader::ordered(QList<NetEasePlaylistSummary> playlists)
{
    // Stability is what keeps ties in their order: counts 10, 50, liked 3, 50 become liked 3,
    // first 50, second 50, 10.
    std::stable_sort(playlists.begin(), playlists.end(),
                     [](const NetEasePlaylistSummary& a, const NetEasePlaylistSummary& b) {
                         const bool aLiked = a.specialType == kLikedSongsType;
                         const bool bLiked = b.specialType == kLikedSongsType;
                         // Only a liked and an ordinary playlist are decided here; two of the same
                         // kind go on to the track count, which keeps the comparison a strict
                         // ordering.
                         if (aLiked != bLiked)
                             return aLiked;
                         return a.trackCount > b.trackCount;
                     });
    return playlists;
}

std::optional<QString> NetEaseCliReader::normalizeCoverURL(const std::optional<QString>& address)
{
    if (!address)
        return std::nullopt;
    QString text = address->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QLatin1StringView insecure("http://");
    if (text.startsWith(insecure))
        text.replace(0, insecure.size(), QStringLiteral("https://"));
    // Tool output names web covers only: a file:, qrc: or data: address
    // would have the cover loader read local things.
    if (!HttpClient::isWebUrl(QUrl(text, QUrl::StrictMode)))
        return std::nullopt;
    // An address that already names a size keeps it, but has been trimmed and moved to https by
    // this point.
    if (text.contains(QLatin1StringView("param=")))
        return text;
    // An existing query is extended, otherwise one is opened: "a.jpg?x=1" gains "&param=640y640"
    // and "a.jpg" gains "?param=640y640".
    text += text.contains(u'?') ? u'&' : u'?';
    text += QLatin1StringView("param=640y640");
    return text;
}

} // namespace halvane

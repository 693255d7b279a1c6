#include "library/library_cache_file.h"

#include "platform/app_paths.h"
#include "platform/atomic_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace halvane {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
constexpr double kReferenceDateOffset = 978307200.0;

// Reads one member into its field, failing on a wrong type. Each decoder
// walks an object's members once and counts the required ones it met.
class MemberReader {
public:
    bool ok = true;

    void text(const QJsonValue& v, QString& out)
    {
        if (!v.isString()) {
            ok = false;
            return;
        }
        out = v.toString();
    }

    void optionalText(const QJsonValue& v, std::optional<QString>& out)
    {
        if (v.isNull() || v.isUndefined()) {
            out.reset();
        } else if (v.isString()) {
            out = v.toString();
        } else {
            ok = false;
        }
    }

    void integer(const QJsonValue& v, qint64& out)
    {
        constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
        if (!v.isDouble()) {
            ok = false;
            return;
        }
        out = v.toInteger(sentinel);
        if (out == sentinel && v.toInteger(0) == 0)
            ok = false;
    }

    void integer(const QJsonValue& v, int& out)
    {
        qint64 wide = 0;
        integer(v, wide);
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            ok = false;
        out = static_cast<int>(wide);
    }

    void number(const QJsonValue& v, double& out)
    {
        if (!v.isDouble()) {
            ok = false;
            return;
        }
        out = v.toDouble();
    }

    void shelf(const QJsonValue& v, GenreShelf& out)
    {
        const auto parsed = v.isString() ? enumFromRaw<GenreShelf>(v.toString()) : std::nullopt;
        if (!parsed) {
            ok = false;
            return;
        }
        out = *parsed;
    }
};

std::optional<LibraryTrack> decodeTrack(const QJsonObject& object)
{
    LibraryTrack track;
    MemberReader read;
    int required = 0;
    for (auto it = object.begin(); it != object.end() && read.ok; ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        if (key == u"id") {
            read.text(value, track.id), ++required;
        } else if (key == u"originalId") {
            read.integer(value, track.originalId), ++required;
        } else if (key == u"title") {
            read.text(value, track.title), ++required;
        } else if (key == u"artist") {
            read.text(value, track.artist), ++required;
        } else if (key == u"albumId") {
            read.text(value, track.albumId), ++required;
        } else if (key == u"albumName") {
            read.text(value, track.albumName), ++required;
        } else if (key == u"duration") {
            read.number(value, track.duration), ++required;
        } else if (key == u"addTime") {
            read.integer(value, track.addTime), ++required;
        } else if (key == u"genre") {
            read.shelf(value, track.genre), ++required;
        } else if (key == u"coverURL") {
            read.optionalText(value, track.coverURL);
        } else if (key == u"qualityTag") {
            read.optionalText(value, track.qualityTag);
        }
    }
    if (!read.ok || required != 9)
        return std::nullopt;
    return track;
}

std::optional<NetEasePlaylistSummary> decodePlaylist(const QJsonObject& object)
{
    NetEasePlaylistSummary playlist;
    MemberReader read;
    int required = 0;
    for (auto it = object.begin(); it != object.end() && read.ok; ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        if (key == u"id") {
            read.text(value, playlist.id), ++required;
        } else if (key == u"originalId") {
            read.integer(value, playlist.originalId), ++required;
        } else if (key == u"name") {
            read.text(value, playlist.name), ++required;
        } else if (key == u"trackCount") {
            read.integer(value, playlist.trackCount), ++required;
        } else if (key == u"specialType") {
            read.integer(value, playlist.specialType), ++required;
        } else if (key == u"coverURL") {
            read.optionalText(value, playlist.coverURL);
        }
    }
    if (!read.ok || required != 5)
        return std::nullopt;
    return playlist;
}

template <typename T, typename Decoder>
bool decodeList(const QJsonValue& value, QList<T>& out, Decoder decode)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return false;
        auto item = decode(element.toObject());
        if (!item)
            return false;
        out.append(std::move(*item));
    }
    return true;
}

bool decodeCustomGenres(const QJsonValue& value, QHash<QString, GenreShelf>& out)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    MemberReader read;
    for (auto it = object.begin(); it != object.end() && read.ok; ++it) {
        GenreShelf shelf = GenreShelf::all;
        read.shelf(it.value(), shelf);
        out.insert(it.key(), shelf);
    }
    return read.ok;
}

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

void putOptional(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

QJsonObject encodeTrack(const LibraryTrack& track)
{
    QJsonObject object{
        {QStringLiteral("id"), track.id},
        {QStringLiteral("originalId"), track.originalId},
        {QStringLiteral("title"), track.title},
        {QStringLiteral("artist"), track.artist},
        {QStringLiteral("albumId"), track.albumId},
        {QStringLiteral("albumName"), track.albumName},
        // A non-finite length would make the whole file unreadable.
        {QStringLiteral("duration"), finiteOrZero(track.duration)},
        {QStringLiteral("addTime"), track.addTime},
        {QStringLiteral("genre"), rawValue(track.genre)},
    };
    putOptional(object, QStringLiteral("coverURL"), track.coverURL);
    putOptional(object, QStringLiteral("qualityTag"), track.qualityTag);
    return object;
}

QJsonObject encodePlaylist(const NetEasePlaylistSummary& playlist)
{
    QJsonObject object{
        {QStringLiteral("id"), playlist.id},
        {QStringLiteral("originalId"), playlist.originalId},
        {QStringLiteral("name"), playlist.name},
        {QStringLiteral("trackCount"), playlist.trackCount},
        {QStringLiteral("specialType"), playlist.specialType},
    };
    putOptional(object, QStringLiteral("coverURL"), playlist.coverURL);
    return object;
}

} // namespace

QString LibraryCacheFile::location(LibraryBackend backend)
{
    return AppPaths::applicationSupportFile(libraryCacheFileName(backend));
}

std::optional<PersistedLibraryPayload> LibraryCacheFile::decode(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();

    PersistedLibraryPayload payload;
    MemberReader read;
    int required = 0;
    for (auto it = root.begin(); it != root.end() && read.ok; ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        if (key == u"playlistId") {
            read.text(value, payload.playlistId), ++required;
        } else if (key == u"playlistName") {
            read.text(value, payload.playlistName), ++required;
        } else if (key == u"syncedAt") {
            double seconds = 0;
            read.number(value, seconds), ++required;
            payload.syncedAt = QDateTime::fromMSecsSinceEpoch(
                qRound64((seconds + kReferenceDateOffset) * 1000.0), QTimeZone::utc());
        } else if (key == u"playlists") {
            read.ok = decodeList(value, payload.playlists, decodePlaylist), ++required;
        } else if (key == u"tracks") {
            read.ok = decodeList(value, payload.tracks, decodeTrack), ++required;
        } else if (key == u"customGenres") {
            read.ok = decodeCustomGenres(value, payload.customGenres), ++required;
        }
    }
    if (!read.ok || required != 6)
        return std::nullopt;
    return payload;
}

QByteArray LibraryCacheFile::encode(const PersistedLibraryPayload& payload)
{
    QJsonArray playlists;
    for (const auto& playlist : payload.playlists)
        playlists.append(encodePlaylist(playlist));
    QJsonArray tracks;
    for (const auto& track : payload.tracks)
        tracks.append(encodeTrack(track));
    QJsonObject customGenres;
    for (auto it = payload.customGenres.cbegin(); it != payload.customGenres.cend(); ++it)
        customGenres.insert(it.key(), rawValue(it.value()));

    const double syncedAt = payload.syncedAt.isValid()
        ? payload.syncedAt.toMSecsSinceEpoch() / 1000.0 - kReferenceDateOffset
        : 0.0;
    const QJsonObject root{
        {QStringLiteral("playlistId"), payload.playlistId},
        {QStringLiteral("playlistName"), payload.playlistName},
        {QStringLiteral("syncedAt"), syncedAt},
        {QStringLiteral("playlists"), playlists},
        {QStringLiteral("tracks"), tracks},
        {QStringLiteral("customGenres"), customGenres},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<PersistedLibraryPayload> LibraryCacheFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

bool LibraryCacheFile::write(const PersistedLibraryPayload& payload, const QString& path)
{
    return AtomicFile::write(path, encode(payload));
}

} // namespace halvane

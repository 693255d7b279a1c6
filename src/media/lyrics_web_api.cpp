/*
 * Builds the HTTP requests for LRCLIB and NetEase and turns their reply bodies into plain values;
 * sending is left to the caller. Text goes through queryPair() before it joins a query, so no
 * later step may encode it again. The decoders start at parseJson() and then differ in strictness:
 * an LRCLIB record with a wrongly typed member is refused, while NetEase decoding skips or blanks
 * what it cannot use. For NetEase, an id from decodeNetEaseSongs(), written as text, is what
 * netEaseLyric() needs for the second request.
 */
#include "media/lyrics_web_api.h"

#include "media/lyrics_key.h"
#include "platform/service_endpoints.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace halvane {

namespace {

using Service = ServiceEndpoints::Service;

// Only the value is encoded. The name goes in as it stands, so it must already be fit for a query.
QByteArray queryPair(const char* name, const QString& value)
{
    return QByteArray(name) + '=' + LyricsWebApi::encodeComponent(value);
}

// The base address and path with a query that is already fully encoded.
QUrl withQuery(Service service, const QString& path, const QByteArray& query)
{
    QUrl url = ServiceEndpoints::url(service, path);
    // Percent-encoded text is pure ASCII, so the Latin-1 conversion loses nothing. Strict mode
    // takes the query as already encoded and does not try to repair percent signs.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QByteArray netEaseReferer()
{
    return (ServiceEndpoints::base(Service::NetEase) + u'/').toUtf8();
}

QString titleForSearch(const QString& title)
{
    // Cleaning can remove the whole title; the raw title is then used, so that the search does not
    // run on an empty name.
    const QString cleaned = LyricsKey::cleanTitle(title);
    return cleaned.isEmpty() ? title : cleaned;
}

QString wholeSecondsText(double duration)
{
    // Doubles below 2^63 in magnitude fit a signed 64-bit integer.
    constexpr double kLimit = 9223372036854775808.0;
    // The range is checked before the cast because converting a double that does not fit into
    // qint64 is undefined. The lower bound itself fits, the upper one does not, hence the
    // different comparisons. For example 215.9 gives "215", and NaN or infinity gives "0".
    if (!std::isfinite(duration) || duration >= kLimit || duration < -kLimit)
        return QStringLiteral("0");
    return QString::number(qint64(std::trunc(duration)));
}

std::optional<QJsonValue> parseJson(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // Both top-level shapes are wrapped in one value type, so each decoder can check for the shape
    // it expects.
    if (document.isArray())
        return QJsonValue(document.array());
    if (document.isObject())
        return QJsonValue(document.object());
    return std::nullopt;
}

// A member that may be absent or null, else must be a string.
bool optionalString(const QJsonObject& object, QLatin1StringView name, std::optional<QString>& out)
{
    const QJsonValue value = object.value(name);
    // Absence counts as success and leaves `out` unset; false is kept for a value of the wrong
    // type.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// An integer as JSON gives it: integer digits, or a number without fraction
// that fits a signed 64-bit integer.
std::optional<qint64> integerValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QCborValue number = QCborValue::fromJsonValue(value);
    if (number.isInteger())
        return number.toInteger();
    const double d = value.toDouble();
    // 2^63 itself is excluded because it is one more than the largest qint64. Here 1000.0 would
    // pass as 1000, while 1.5 gives nothing.
    if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return qint64(d);
    return std::nullopt;
}

} // namespace

const QByteArray& LyricsWebApi::lrcLibUserAgent()
{
    static const QByteArray agent = QByteArrayLiteral("Halvane/0.6.6 (Linux)");
    return agent;
}

const QByteArray& LyricsWebApi::netEaseUserAgent()
{
    static const QByteArray agent = QByteArrayLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)");
    return agent;
}

QByteArray LyricsWebApi::encodeComponent(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

bool LyricsWebApi::isNetEaseSongId(const QString& songId)
{
    if (songId.isEmpty())
        return false;
    for (QChar c : songId) {
        // Compared by code point, since QChar::isDigit() would also accept digits of other
        // scripts.
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

QNetworkRequest LyricsWebApi::lrcLibGet(const QString& title, const QString& artist, const QString& album,
                                        double duration)
{
    // The title is sent uncleaned here, unlike in lrcLibSearch(), so the two requests can ask for
    // different names for the same track.
    const QByteArray query = queryPair("track_name", title) + '&' + queryPair("artist_name", artist) + '&'
        + queryPair("album_name", album) + '&' + queryPair("duration", wholeSecondsText(duration));
    QNetworkRequest request(withQuery(Service::Lrclib, QStringLiteral("/api/get"), query));
    request.setTransferTimeout(kLrcLibTimeoutMs);
    request.setRawHeader("User-Agent", lrcLibUserAgent());
    return request;
}

QNetworkRequest LyricsWebApi::lrcLibSearch(const QString& title, const QString& artist)
{
    const QByteArray query = queryPair("track_name", titleForSearch(title)) + '&' + queryPair("artist_name", artist);
    QNetworkRequest request(withQuery(Service::Lrclib, QStringLiteral("/api/search"), query));
    request.setTransferTimeout(kLrcLibTimeoutMs);
    request.setRawHeader("User-Agent", lrcLibUserAgent());
    return request;
}

QNetworkRequest LyricsWebApi::netEaseSearch()
{
    QNetworkRequest request(ServiceEndpoints::url(Service::NetEase, QStringLiteral("/api/search/get")));
    request.setTransferTimeout(kNetEaseSearchTimeoutMs);
    // The request carries no body. This type describes the form text of netEaseSearchBody(), which
    // the caller has to post along with it.
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setRawHeader("User-Agent", netEaseUserAgent());
    request.setRawHeader("Referer", netEaseReferer());
    return request;
}

QByteArray LyricsWebApi::netEaseSearchBody(const QString& title, const QString& artist)
{
    // Title and artist are joined first and encoded as one value, so the space between them
    // becomes "%20". If the cleaned title is "A&B" and the artist "C", the body is
    // "s=A%26B%20C&type=1&limit=6".
    return queryPair("s", titleForSearch(title) + u' ' + artist) + "&type=1&limit="
        + QByteArray::number(kNetEaseSearchLimit);
}

std::optional<QNetworkRequest> LyricsWebApi::netEaseLyric(const QString& songId)
{
    // The id is pasted into the address below without encoding. Accepting digits alone keeps a "&"
    // or "#" from changing the query, and it also refuses an empty or negative id.
    if (!isNetEaseSongId(songId))
        return std::nullopt;
    const QUrl url = ServiceEndpoints::url(Service::NetEase,
                                           QStringLiteral("/api/song/lyric?id=") + songId + QStringLiteral("&lv=1&kv=1&tv=-1"));
    if (!url.isValid())
        return std::nullopt;
    QNetworkRequest request(url);
    request.setTransferTimeout(kNetEaseLyricTimeoutMs);
    request.setRawHeader("User-Agent", netEaseUserAgent());
    request.setRawHeader("Referer", netEaseReferer());
    return request;
}

std::optional<LyricsWebApi::LrcLibRecord> LyricsWebApi::decodeLrcLibRecord(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    LrcLibRecord record;
    // The first member of a wrong type ends the chain and drops the whole record, even if the
    // others could be read.
    if (!optionalString(object, QLatin1StringView("trackName"), record.trackName)
        || !optionalString(object, QLatin1StringView("artistName"), record.artistName)
        || !optionalString(object, QLatin1StringView("syncedLyrics"), record.syncedLyrics)
        || !optionalString(object, QLatin1StringView("plainLyrics"), record.plainLyrics))
        return std::nullopt;
    const QJsonValue duration = object.value(QLatin1StringView("duration"));
    // JSON has one number type, so whole and fractional durations both pass. The value is kept in
    // the unit of the reply.
    if (duration.isDouble())
        record.duration = duration.toDouble();
    else if (!duration.isUndefined() && !duration.isNull())
        return std::nullopt;
    return record;
}

std::optional<LyricsWebApi::LrcLibRecord> LyricsWebApi::decodeLrcLibRecord(const QByteArray& body)
{
    const auto json = parseJson(body);
    if (!json)
        return std::nullopt;
    return decodeLrcLibRecord(*json);
}

std::optional<QList<LyricsWebApi::LrcLibRecord>> LyricsWebApi::decodeLrcLibRecords(const QByteArray& body)
{
    const auto json = parseJson(body);
    if (!json || !json->isArray())
        return std::nullopt;
    QList<LrcLibRecord> records;
    for (const QJsonValue& value : json->toArray()) {
        // One bad record discards the list, including those already read. An empty array still
        // gives an empty list, so callers can tell "no results" from "unreadable reply".
        auto record = decodeLrcLibRecord(value);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

QString LyricsWebApi::netEaseArtistNames(const QJsonValue& song)
{
    QStringList names;
    // toObject() and toArray() give empty values for a wrong type, so a song without usable
    // artists yields an empty string and needs no checks of its own.
    const QJsonValue artists = song.toObject().value(QLatin1StringView("artists"));
    for (const QJsonValue& artist : artists.toArray()) {
        const QJsonValue name = artist.toObject().value(QLatin1StringView("name"));
        if (name.isString())
            names.append(name.toString());
    }
    return names.join(QStringLiteral(" / "));
}

QList<LyricsWebApi::NetEaseSong> LyricsWebApi::decodeNetEaseSongs(const QByteArray& body)
{
    QList<NetEaseSong> songs;
    const auto json = parseJson(body);
    if (!json || !json->isObject())
        return songs;
    // Each missing or mistyped level turns into an empty object or array, and the loop then simply
    // does not run.
    const QJsonValue list = json->toObject().value(QLatin1StringView("result")).toObject().value(QLatin1StringView("songs"));
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value(QLatin1StringView("id"));
        const std::optional<qint64> songId = integerValue(id);
        if (!songId)
            continue;
        NetEaseSong song;
        song.id = *songId;
        song.name = object.value(QLatin1StringView("name")).toString();
        const QJsonValue duration = object.value(QLatin1StringView("duration"));
        // The reply counts in milliseconds: 215000 becomes 215.0. A missing or non-numeric
        // duration becomes 0, so 0 also stands for "unknown".
        song.duration = duration.isDouble() ? duration.toDouble() / 1000.0 : 0;
        song.artists = netEaseArtistNames(value);
        songs.append(song);
    }
    return songs;
}

QString LyricsWebApi::netEaseLyricText(const QByteArray& body)
{
    const auto json = parseJson(body);
    if (!json || !json->isObject())
        return {};
    const QJsonValue lyric = json->toObject().value(QLatin1StringView("lrc")).toObject().value(QLatin1StringView("lyric"));
    return lyric.isString() ? lyric.toString() : QString();
}

} // namespace halvane

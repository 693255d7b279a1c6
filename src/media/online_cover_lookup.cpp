/*
 * Finds a cover address for a track online, or makes a cover file locally. fetchOnlineCoverURL()
 * builds a Deezer query, lets pickDeezerCover() choose from the reply, and asks ITunesSearch when
 * that yields nothing. generatePlaceholderCover() is a separate, synchronous path that the lookup
 * does not call; the caller decides when to use it. No state is kept in memory between calls, and
 * generated covers are found again through their file name.
 */
#include "media/online_cover_lookup.h"

#include "media/generated_cover_painter.h"
#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/http_client.h"
#include "platform/logging.h"
#include "platform/service_endpoints.h"
#include "media/itunes_search.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace halvane {

namespace {

const QString kSearchPath = QStringLiteral("/search");

std::optional<QUrl> deezerSearchURL(const QString& text)
{
    QUrl url = ServiceEndpoints::url(ServiceEndpoints::Service::Deezer, kSearchPath);
    // Encoded by hand: QUrlQuery would leave "+" and "&" of the text as they are.
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(text))
                     + QStringLiteral("&limit=%1").arg(OnlineCoverLookup::kDeezerResultLimit),
                 QUrl::StrictMode);
    // Without a usable web address no request is sent, and the lookup goes straight on to iTunes.
    if (!url.isValid() || !HttpClient::isWebUrl(url))
        return std::nullopt;
    return url;
}

// Containment in both directions; an empty text matches nothing.
bool overlaps(const QString& a, const QString& b)
{
    // The empty checks are needed because contains() is true for an empty string. "hello" and
    // "hello (live)" overlap whichever comes first.
    return !a.isEmpty() && !b.isEmpty() && (a.contains(b) || b.contains(a));
}

QString unknownArtist()
{
    return QString::fromUtf16(OnlineCoverLookup::kUnknownArtist);
}

} // namespace

QString OnlineCoverLookup::deezerSearchText(const QString& title, const QString& artist)
{
    // Leaving out the artist leaves a trailing space, which trimmed() removes. With no title
    // either, the result is empty and the lookup stops before any request.
    return QString(title + u' ' + (artist == unknownArtist() ? QString() : artist)).trimmed();
}

bool OnlineCoverLookup::deezerItemMatches(const QJsonObject& candidate, const QString& lowerTitle,
                                          const QString& lowerArtist)
{
    const QString title = candidate.value(u"title").toString().toLower();
    const QString artist = candidate.value(u"artist").toObject().value(u"name").toString().toLower();
    if (!overlaps(title, lowerTitle))
        return false;
    // A missing or placeholder artist cannot rule a candidate out, so the title alone decides. The
    // placeholder has no letter case, which is why it still compares equal after lower-casing.
    return lowerArtist.isEmpty() || lowerArtist == unknownArtist() || overlaps(artist, lowerArtist);
}

std::optional<QUrl> OnlineCoverLookup::pickDeezerCover(const QByteArray& body, const QString& title,
                                                       const QString& artist)
{
    // A body that is not JSON ends up here as an undefined value and is refused by the array
    // check.
    const QJsonValue data = QJsonDocument::fromJson(body).object().value(u"data");
    if (!data.isArray())
        return std::nullopt;
    QList<QJsonObject> candidates;
    for (const QJsonValue& entry : data.toArray()) {
        // A single entry that is not an object rejects the whole reply, even if others are usable.
        if (!entry.isObject())
            return std::nullopt;
        candidates.append(entry.toObject());
    }
    if (candidates.isEmpty())
        return std::nullopt;

    const QString lowerTitle = title.toLower();
    const QString lowerArtist = artist.toLower();
    // The first candidate stands in when none matches, so the returned cover may belong to another
    // album.
    QJsonObject picked = candidates.first();
    for (const QJsonObject& candidate : candidates) {
        if (deezerItemMatches(candidate, lowerTitle, lowerArtist)) {
            picked = candidate;
            break;
        }
    }

    const QJsonObject album = picked.value(u"album").toObject();
    // The order is the preference. The first size given as a string is final: if its address is
    // refused, the remaining sizes are not tried.
    for (const char16_t* size : {u"cover_big", u"cover_xl", u"cover_medium"}) {
        const QJsonValue cover = album.value(QString::fromUtf16(size));
        if (!cover.isString())
            continue;
        const QUrl url(cover.toString(), QUrl::StrictMode);
        // Only web addresses: a reply must not point us at local files.
        if (!HttpClient::isWebUrl(url))
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

// The texts are taken by value so that they live in the coroutine frame; references could dangle
// once the caller moves on during a co_await.
QCoro::Task<std::optional<QUrl>> OnlineCoverLookup::fetchOnlineCoverURL(QString title, QString artist)
{
    const QString text = deezerSearchText(title, artist);
    if (text.isEmpty())
        co_return std::nullopt;

    if (const std::optional<QUrl> url = deezerSearchURL(text)) {
        QNetworkRequest request(*url);
        request.setTransferTimeout(kDeezerTimeoutMs);
        // A cached reply is preferred even if it is stale, which spares repeated searches for the
        // same text.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        request.setRawHeader("User-Agent", kUserAgent);
        const HttpResponse response = co_await HttpClient::send(request);
        // Any whole answer is read, whatever its status.
        const StepResult<QUrl> cover = HttpClient::read<QUrl>(
            response, lcArtwork(), QStringLiteral("Deezer search"),
            [&](const QByteArray& body) { return pickDeezerCover(body, title, artist); },
            HttpClient::Replies::anyStatus);
        if (cover)
            co_return cover.value();
    }
    const std::optional<QUrl> fallback = co_await ITunesSearch::coverURL(title, artist, QString());
    co_return fallback;
}

QString OnlineCoverLookup::generatedFileName(const QString& key)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // A key with a slash or other special character must not shape the path, so it is hashed.
    // "album-12" gives "album-12_gen.jpg", while "a/b" gives "k-", 64 hex digits and "_gen.jpg".
    const bool safe = key != u"." && key != u".." && plainName.match(key).hasMatch();
    const QString stem = safe
        ? key
        : QStringLiteral("k-") + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
    return stem + QString::fromUtf16(kGeneratedSuffix);
}

std::optional<QUrl> OnlineCoverLookup::generatePlaceholderCover(const QString& key, const QString& title,
                                                                const QString& subtitle)
{
    const QString path = AppPaths::cachesSubdir(QString::fromUtf16(kLocalCoversFolder)) + u'/' + generatedFileName(key);
    // Only the key is compared: a new title or subtitle under an old key still returns the earlier
    // picture.
    if (QFileInfo(path).isFile())
        return QUrl::fromLocalFile(path);

    const QImage cover = GeneratedCoverPainter::render(title, subtitle);
    if (cover.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The JPEG is completed in memory first, so a failed encoding leaves no file for the check
    // above to pick up later.
    if (!cover.save(&buffer, "JPG", kGeneratedJpegQuality) || jpeg.isEmpty())
        return std::nullopt;
    if (!AtomicFile::write(path, jpeg))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

} // namespace halvane

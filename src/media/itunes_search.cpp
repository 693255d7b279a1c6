/*
 * Looks up the address of a song's cover in the iTunes Search API. Both coverURL overloads build a
 * search term, turn it into a request address and get the reply through fetchCover; one is
 * awaited, the other reports to a callback by way of deliverCover. pickArtworkURL judges the reply
 * and takes the first song whose title agrees and whose album or artist agrees too.
 */
#include "media/itunes_search.h"

#include "model/text_lines.h"
#include "platform/http_client.h"
#include "platform/logging.h"
#include "platform/service_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace halvane {

namespace {

const QString kSearchPath = QStringLiteral("/search");
const QString kSmallArtwork = QStringLiteral("100x100bb");
const QString kLargeArtwork = QStringLiteral("600x600bb");

// Trims blanks and tabs but keeps line breaks at the ends.
QString trimBlanks(const QString& text)
{
    return trimmedWhere(text, [](QChar c) { return c.isSpace() && !isLineBreak(c); }).toString();
}

QNetworkRequest searchRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(ITunesSearch::kRequestTimeoutMs);
    // A cached reply is taken even when it is out of date, provided the network manager has a
    // cache; otherwise the request goes out.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setRawHeader("User-Agent", ITunesSearch::kUserAgent);
    return request;
}

// The texts are taken by value so that they live in the coroutine's frame: the caller may have
// returned long before the reply is compared with them.
QCoro::Task<StepResult<QUrl>> fetchCover(QUrl url, QString title, QString album, QString artist)
{
    const HttpResponse response = co_await HttpClient::send(searchRequest(url));
    // Any whole answer is read, whatever its status; no agreeing result is
    // no cover.
    co_return HttpClient::read<QUrl>(
        response, lcArtwork(), QStringLiteral("iTunes search"),
        [&](const QByteArray& body) { return ITunesSearch::pickArtworkURL(body, title, album, artist); },
        HttpClient::Replies::anyStatus);
}

QCoro::Task<> deliverCover(QUrl url, QString title, QString album, QString artist, QPointer<QObject> context,
                           ITunesSearch::Completion completion)
{
    const StepResult<QUrl> cover = co_await fetchCover(url, title, album, artist);
    // The pointer turns null when the object is destroyed during the request, and the result is
    // then dropped. A context that was null from the start has the same effect.
    if (context)
        completion(cover.toOptional());
}

} // namespace

QString ITunesSearch::normalize(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression marks(QStringLiteral("[\\(\\)\\[\\]（）\\-·•・'\"’]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // Words inside brackets stay, only the marks go: "Don't Stop (Live)" becomes "dontstoplive",
    // which still contains "dontstop".
    return text.toLower().remove(whitespace).remove(marks);
}

bool ITunesSearch::fuzzyMatch(const QString& a, const QString& b)
{
    const QString na = normalize(a);
    const QString nb = normalize(b);
    // Every text contains the empty one, so without this test a title made only of marks, such as
    // "(-)", would match any song.
    if (na.isEmpty() || nb.isEmpty())
        return false;
    return na == nb || na.contains(nb) || nb.contains(na);
}

bool ITunesSearch::resultMatches(const QJsonObject& result, const QString& title, const QString& album,
                                 const QString& artist)
{
    // The title must agree before anything else counts. With both album and artist empty the
    // result is false, since a title alone is not enough. A field missing from the reply reads as
    // an empty text and does not match.
    if (!fuzzyMatch(result.value(u"trackName").toString(), title))
        return false;
    if (!album.isEmpty() && fuzzyMatch(result.value(u"collectionName").toString(), album))
        return true;
    return !artist.isEmpty() && fuzzyMatch(result.value(u"artistName").toString(), artist);
}

QString ITunesSearch::searchTerm(const QString& title, const QString& artist, const QString& album)
{
    // An album named like the song, as singles often are, would add nothing to the term.
    const bool albumUsable = !album.isEmpty() && album != QString::fromUtf16(kNetEasePlaceholderAlbum)
        && album.compare(title, Qt::CaseInsensitive) != 0;
    // Without an artist the joined text ends in a blank, which the trimming removes: "Yesterday"
    // and "" give "Yesterday".
    if (!albumUsable || !artist.isEmpty())
        return trimBlanks(title + u' ' + artist);
    return title + u' ' + album;
}

std::optional<QUrl> ITunesSearch::requestURL(const QString& term)
{
    // The term "A&B C" becomes "A%26B%20C", so its "&" does not end the value. arg() applies to
    // the last literal only; run over the whole query it would take the "%26" for a place marker.
    QUrl url = ServiceEndpoints::url(ServiceEndpoints::Service::ITunes, kSearchPath);
    // Encoded by hand: QUrlQuery would leave "+" and "&" of the term as they are.
    url.setQuery(QStringLiteral("term=") + QString::fromLatin1(QUrl::toPercentEncoding(term))
                     + QStringLiteral("&entity=song&limit=%1").arg(kResultLimit),
                 QUrl::StrictMode);
    if (!url.isValid() || !HttpClient::isWebUrl(url))
        return std::nullopt;
    return url;
}

std::optional<QUrl> ITunesSearch::pickArtworkURL(const QByteArray& body, const QString& title, const QString& album,
                                                 const QString& artist)
{
    // A body that is not JSON, or whose top level is not an object, also ends here, because the
    // lookup then gives an undefined value.
    const QJsonValue results = QJsonDocument::fromJson(body).object().value(u"results");
    if (!results.isArray())
        return std::nullopt;
    const QJsonArray list = results.toArray();
    // The whole list is checked before any matching, so one entry that is not an object rejects
    // the reply even when an earlier one would agree.
    for (const QJsonValue& entry : list) {
        if (!entry.isObject())
            return std::nullopt;
    }
    for (const QJsonValue& entry : list) {
        const QJsonObject result = entry.toObject();
        if (!resultMatches(result, title, album, artist))
            continue;
        const QJsonValue artwork = result.value(u"artworkUrl100");
        // The first agreeing song decides. When its artwork is missing or unusable the search ends
        // without a cover, and later songs are not tried.
        if (!artwork.isString())
            return std::nullopt;
        // The picture size is part of the address, so replacing it asks for the larger cover. An
        // address without the small size is used as it stands.
        const QUrl url(artwork.toString().replace(kSmallArtwork, kLargeArtwork), QUrl::StrictMode);
        // Only web addresses: a reply must not point us at local files.
        if (!HttpClient::isWebUrl(url))
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QUrl>> ITunesSearch::coverURL(QString title, QString artist, QString album)
{
    const std::optional<QUrl> url = requestURL(searchTerm(title, artist, album));
    if (!url)
        co_return std::nullopt;
    // Mind the order: this function takes artist before album, while fetchCover and the matching
    // take album before artist. All are strings, so the compiler does not notice a swap.
    const StepResult<QUrl> cover = co_await fetchCover(*url, title, album, artist);
    co_return cover.toOptional();
}

void ITunesSearch::coverURL(const QString& title, const QString& artist, const QString& album, QObject* context,
                            Completion completion)
{
    const std::optional<QUrl> url = requestURL(searchTerm(title, artist, album));
    if (!url) {
        // Runs before coverURL returns, so the caller must be ready for the answer during the call
        // itself.
        completion(std::nullopt);
        return;
    }
    // The task is not kept; it carries on by itself with its own copies of the texts and the
    // completion.
    deliverCover(*url, title, album, artist, QPointer<QObject>(context), std::move(completion));
}

} // namespace halvane

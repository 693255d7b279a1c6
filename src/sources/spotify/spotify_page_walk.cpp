#include "sources/spotify/spotify_page_walk.h"

#include "platform/http_client.h"
#include "platform/logging.h"
#include "sources/spotify/spotify_web_client.h"

namespace halvane {

SpotifyPageWalk::SpotifyPageWalk(const QUrl& first, int maxPages) : m_maxPages(maxPages)
{
    m_seen.insert(key(first));
}

QString SpotifyPageWalk::key(const QUrl& url)
{
    // What the server tells requests apart by: the scheme, the host in any
    // case, the port with its default, the path and the query. A fragment
    // never leaves the client.
    const QUrl plain = url.adjusted(QUrl::NormalizePathSegments);
    QString path = plain.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    return plain.scheme().toLower() + QStringLiteral("://") + plain.host(QUrl::FullyEncoded).toLower() + u':'
        + QString::number(HttpClient::portOf(plain)) + path + u'?' + plain.query(QUrl::FullyEncoded);
}

void SpotifyPageWalk::restartAt(const QUrl& address)
{
    m_seen.insert(key(address));
}

std::optional<QUrl> SpotifyPageWalk::next(const QJsonObject& reply)
{
    ++m_read;
    const QJsonValue link = reply.value(QLatin1String("next"));
    if (!link.isString())
        return std::nullopt;
    const QUrl url(link.toString());
    if (!SpotifyWebClient::isApiAddress(url))
        return std::nullopt;
    if (m_seen.contains(key(url))) {
        qCWarning(lcSpotify) << "Spotify listing links back to a page it has read: stopped after" << m_read << "pages";
        return std::nullopt;
    }
    if (m_read >= m_maxPages) {
        qCWarning(lcSpotify) << "Spotify listing stopped after" << m_maxPages << "pages";
        m_leftOut = true;
        return std::nullopt;
    }
    m_seen.insert(key(url));
    return url;
}

} // namespace halvane

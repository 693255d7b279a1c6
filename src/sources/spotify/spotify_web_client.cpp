/*
 * Builds, sends and reads back Spotify requests without keeping any state between calls. The token
 * grant and the API call each prepare a request and pass it to send, which sets the time-out and
 * redirect policy and logs a failure before handing the reply back. The API call checks address
 * and token first, so a refused one never reaches send. Two helpers turn body bytes into a JSON
 * object or a text excerpt.
 */
#include "sources/spotify/spotify_web_client.h"

#include "platform/logging.h"
#include "platform/service_endpoints.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <algorithm>

namespace halvane {

QUrl SpotifyWebClient::accountsUrl(const QString& path)
{
    return ServiceEndpoints::url(ServiceEndpoints::Service::SpotifyAccounts, path);
}

QUrl SpotifyWebClient::apiUrl(const QString& path)
{
    return ServiceEndpoints::url(ServiceEndpoints::Service::SpotifyApi, path);
}

bool SpotifyWebClient::isApiAddress(const QUrl& url)
{
    const QUrl base(ServiceEndpoints::base(ServiceEndpoints::Service::SpotifyApi));
    return url.isValid() && HttpClient::isWebUrl(url) && HttpClient::isSameOrigin(url, base);
}

bool SpotifyWebClient::isBearerToken(const QString& token)
{
    // Admits 0x21 to 0x7E: a space (0x20), a line feed (0x0A) and DEL (0x7F) all fail.
    return !token.isEmpty() && token.size() <= kMaxTokenLength
        && std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

QByteArray SpotifyWebClient::formBody(const FormPairs& pairs)
{
    // The query set minus + & = / : what stays unencoded besides the
    // unreserved characters.
    static const QByteArray kKeep = QByteArrayLiteral("!$'()*,;:@?");
    QByteArray body;
    // The pair scope and "a b&c" becomes scope=a%20b%26c; the body is empty only before the first
    // pair, so no separator leads.
    for (const auto& [key, value] : pairs) {
        if (!body.isEmpty())
            body += '&';
        body += key.toUtf8() + '=' + QUrl::toPercentEncoding(value, kKeep);
    }
    return body;
}

QCoro::Task<HttpResponse> SpotifyWebClient::postTokenForm(FormPairs pairs)
{
    QNetworkRequest request(accountsUrl(QStringLiteral("/api/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QByteArray verb = QByteArrayLiteral("POST");
    const QByteArray body = formBody(pairs);
    const HttpResponse response = co_await send(request, verb, body);
    co_return response;
}

QCoro::Task<HttpResponse> SpotifyWebClient::api(QByteArray verb, QUrl url, QString token, QByteArray json)
{
    // A refusal is reported as a response carrying an error, and it bypasses the logging in send.
    if (!isApiAddress(url) || !isBearerToken(token)) {
        HttpResponse refused;
        refused.error = QNetworkReply::ProtocolUnknownError;
        co_return refused;
    }
    QNetworkRequest request(url);
    // toLatin1 loses nothing here, because isBearerToken has just admitted visible ASCII only.
    request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + token.toLatin1());
    if (!json.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const HttpResponse response = co_await send(request, verb, json);
    co_return response;
}

QCoro::Task<HttpResponse> SpotifyWebClient::send(QNetworkRequest request, QByteArray verb, QByteArray body)
{
    request.setTransferTimeout(kRequestTimeoutMs);
    // The request carries a token or a code: a redirect is answered as it is.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QString step = QStringLiteral("Spotify %1 %2").arg(QString::fromLatin1(verb), request.url().path());
    const HttpResponse response = co_await HttpClient::send(request, verb, body);
    // Callers read statuses and error bodies themselves; the failure is
    // logged here, once, by verb and path (never the query or the token).
    HttpClient::logFailure(response, lcSpotify(), step);
    co_return response;
}

std::optional<QJsonObject> SpotifyWebClient::jsonObject(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Valid JSON whose root is an array also gives none, as does an empty body.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> SpotifyWebClient::bodyPrefix(const QByteArray& body, int maxChars)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding happens in this conversion to QString, so hasError must be asked afterwards. The
    // whole body is decoded before the cut, which keeps a multi-byte sequence from being split.
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text.left(maxChars);
}

} // namespace halvane

#pragma once

#include "platform/http_client.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace halvane {

// How every Spotify request is made: the accounts service and the Web API at
// their configured bases (ServiceEndpoints), sent through HttpClient (its
// reply-size limit and time rules) with a 60-second time-out, bearer tokens
// for the Web API, form bodies for the token grants, and replies read as JSON
// objects. Every request carries a token or a code, so none follows a
// redirect: a 3xx reply comes back as it is (a failure), and the secret never
// reaches another origin. Replies come back whole (callers read statuses and
// error bodies); a failed one is logged once here (HttpResponse::failure
// tells its kind).
class SpotifyWebClient final {
public:
    static constexpr int kRequestTimeoutMs = 60'000;

    using FormPairs = QList<std::pair<QString, QString>>;

    // {accounts base}{path} and {API base}{path}; `path` starts with "/" and
    // may carry a query.
    static QUrl accountsUrl(const QString& path);
    static QUrl apiUrl(const QString& path);

    // True when `url` has the scheme, host and port of the configured API
    // base: only such addresses are given the bearer token.
    static bool isApiAddress(const QUrl& url);

    // The longest token taken. Real access and refresh tokens are a few
    // hundred characters; a longer one would go into every request's header.
    static constexpr qsizetype kMaxTokenLength = 8 * 1024;

    // True for a token that may go into a header as it is: one to
    // kMaxTokenLength visible ASCII characters, no spaces or control
    // characters (so no line break can end the header and start another).
    static bool isBearerToken(const QString& token);

    // key=value pairs joined by "&"; values percent-encoded except for the
    // URL query characters that are safe in a form (so + & = / and the space
    // are encoded); keys are written as they are.
    static QByteArray formBody(const FormPairs& pairs);

    // POST of a form to the accounts service's /api/token.
    static QCoro::Task<HttpResponse> postTokenForm(FormPairs pairs);

    // A Web API request with the bearer token; a non-empty `json` is sent as
    // an application/json body. Only addresses of the configured API
    // (isApiAddress) are sent the token, and only a token that is a bearer
    // token (isBearerToken): anything else gets an error response without a
    // request.
    static QCoro::Task<HttpResponse> api(QByteArray verb, QUrl url, QString token, QByteArray json);

    // The body as a JSON object; none when it is not one.
    static std::optional<QJsonObject> jsonObject(const QByteArray& body);

    // The body as UTF-8 text, cut to `maxChars` characters; none when it is
    // not valid UTF-8.
    static std::optional<QString> bodyPrefix(const QByteArray& body, int maxChars);

private:
    // Sends one request through HttpClient, redirects not followed, and
    // awaits its whole answer.
    static QCoro::Task<HttpResponse> send(QNetworkRequest request, QByteArray verb, QByteArray body);
};

} // namespace halvane

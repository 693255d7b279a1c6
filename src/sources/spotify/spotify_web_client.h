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
// their configured bases (ServiceEndpoints), a 60-second time-out, bearer
// tokens for the Web API, form bodies for the token grants, and replies read
// as JSON objects. Replies come back whole (callers read statuses and error
// bodies); a failed one is logged once here (HttpResponse::failure tells its
// kind).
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

    // key=value pairs joined by "&"; values percent-encoded except for the
    // URL query characters that are safe in a form (so + & = / and the space
    // are encoded); keys are written as they are.
    static QByteArray formBody(const FormPairs& pairs);

    // POST of a form to the accounts service's /api/token.
    static QCoro::Task<HttpResponse> postTokenForm(FormPairs pairs);

    // Web API requests with the bearer token (they take no defaulted
    // arguments, so an awaiting caller makes no temporaries).
    static QCoro::Task<HttpResponse> get(const QUrl& url, const QString& token);
    static QCoro::Task<HttpResponse> put(const QUrl& url, const QString& token);
    static QCoro::Task<HttpResponse> putJson(const QUrl& url, const QString& token, const QByteArray& json);

    // The body as a JSON object; none when it is not one.
    static std::optional<QJsonObject> jsonObject(const QByteArray& body);

    // The body as UTF-8 text, cut to `maxChars` characters; none when it is
    // not valid UTF-8.
    static std::optional<QString> bodyPrefix(const QByteArray& body, int maxChars);

private:
    // Sends one request and awaits its whole answer (http and https only).
    static QCoro::Task<HttpResponse> send(QNetworkRequest request, QByteArray verb, QByteArray body);
    static QCoro::Task<HttpResponse> api(QByteArray verb, QUrl url, QString token, QByteArray body,
                                         QByteArray contentType);
};

} // namespace halvane

#pragma once

#include "platform/http_client.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>
#include <utility>

namespace halvane {

// One request as it goes on the wire, redirects and all.
struct HttpExchangeRequest {
    QUrl url;
    QByteArray verb = QByteArrayLiteral("GET");
    QList<std::pair<QByteArray, QByteArray>> headers;   // the caller's own, sent as given
    QByteArray body;
    qint64 maxReplyBytes = HttpClient::kMaximumReplyBytes;
    int deadlineMs = HttpClient::kDefaultDeadlineMs;
    bool followRedirects = true;
    int maxRedirects = 10;
};

// Runs one HTTP/1.1 exchange with blocking sockets on the calling thread,
// which must be a worker: connecting (TLS for https), sending, and reading the
// reply through HttpReplyParser, so nothing it holds grows past the reply's
// bounds. It ends at the deadline whatever stage it is in (the connection
// waits at most until then; only the system's host lookup, which Qt runs
// blocking inside that wait, keeps to the resolver's own time-outs), and
// within a fraction of a second of `shouldStop` answering true (it is asked
// between waits on the socket, from the exchange's thread). Redirects are
// followed unless asked not to, never from https to http, and the
// Authorization and Cookie headers are not sent on to another origin. Each
// exchange has a connection of its own, closed at its end.
class HttpExchange final {
public:
    static HttpResponse run(const HttpExchangeRequest& request, const std::function<bool()>& shouldStop);

    // The response of a request whose deadline of `deadlineMs` passed.
    static HttpResponse timedOut(int deadlineMs);

    // The request head as sent for `url` (request line, Host, the caller's
    // headers and ours); empty when a header would break the head (a line
    // break or NUL in a name or value).
    static QByteArray requestHead(const QUrl& url, const QByteArray& verb,
                                  const QList<std::pair<QByteArray, QByteArray>>& headers, qint64 bodyBytes);
};

} // namespace halvane

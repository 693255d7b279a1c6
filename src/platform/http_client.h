#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace halvane {

// What came back from one web request.
struct HttpResponse {
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    int status = 0;     // HTTP status, 0 when none arrived
    QByteArray body;
    QString errorString;   // the network layer's description of `error`

    // The transport worked and the status is 2xx.
    bool ok() const { return error == QNetworkReply::NoError && status >= 200 && status < 300; }

    // The peer answered with a whole reply, whatever its status: for callers
    // that read the body of error pages too. Transport failures (no
    // connection, time-out, cancelled) answer false.
    bool answered() const
    {
        const bool transportFailed = error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
        return status != 0 && !transportFailed;
    }
};

// The one way the application reaches web services. Only http and https
// addresses are requested: an address of any other scheme (file:, qrc:,
// data:, ...) gets an error response without touching anything. A reply
// body longer than the request's limit is cut off: the transfer is aborted
// (logged) and the response has an empty body and UnknownContentError, as a
// bad reply.
class HttpClient final {
public:
    // Limits on a reply body: JSON and text answers, and images.
    static constexpr qint64 kMaximumReplyBytes = 8LL * 1024 * 1024;
    static constexpr qint64 kMaximumImageBytes = 48LL * 1024 * 1024;

    // The network access manager of the GUI thread.
    static QNetworkAccessManager& network();

    static bool isWebUrl(const QUrl& url);

    // Sends a request and awaits the whole answer. The request carries its
    // own time-out (QNetworkRequest::setTransferTimeout).
    static QCoro::Task<HttpResponse> send(QNetworkRequest request,
                                          QByteArray verb = QByteArrayLiteral("GET"),
                                          QByteArray body = {},
                                          qint64 maxReplyBytes = kMaximumReplyBytes);

    // A GET for an image, with the image limit.
    static QCoro::Task<HttpResponse> getImage(QNetworkRequest request);

    static QCoro::Task<HttpResponse> get(const QUrl& url, int timeoutMs);
};

} // namespace halvane

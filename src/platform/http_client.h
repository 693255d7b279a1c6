#pragma once

#include "platform/scheduler.h"
#include "platform/step_result.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <optional>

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

    // Why the request failed, none when ok(): the one reading of transport
    // errors and statuses. No connection (or no usable address) is
    // unreachable, a transfer stopped at its time-out timed out, 404 and 410
    // not found, and any other error status or a cut-off reply a bad reply.
    std::optional<StepFailure> failure() const;

    // The failure's own words for the log: the transport error's name or the
    // status, never the address.
    QString failureDetail() const;
};

// The one way the application reaches web services. Only http and https
// addresses are requested: an address of any other scheme (file:, qrc:,
// data:, ...) gets an error response without touching anything. Replies
// are asked for without compression, and body bytes are counted as they
// arrive, whatever the framing (a length, chunks or none): the network
// thread reads at most a small bound ahead of the count, and a body longer
// than the request's limit is cut off there and then, however fast the peer
// sends; the transfer is aborted, what it held goes back to the system, and
// the response has an empty body and UnknownContentError, as a bad reply.
// Besides the request's own transfer
// time-out, which only measures silence, every request has an overall
// deadline of the same length on the given scheduler: a peer that trickles
// bytes is aborted there and the response times out.
// Sending logs nothing: the step that reads a response logs its failure.
class HttpClient final {
public:
    // Limits on a reply body: JSON and text answers, and images.
    static constexpr qint64 kMaximumReplyBytes = 8LL * 1024 * 1024;
    static constexpr qint64 kMaximumImageBytes = 48LL * 1024 * 1024;

    // The network access manager of the GUI thread.
    static QNetworkAccessManager& network();

    static bool isWebUrl(const QUrl& url);

    // The overall deadline of a request that sets no transfer time-out.
    static constexpr int kDefaultDeadlineMs = QNetworkRequest::DefaultTransferTimeoutConstant;

    // Sends a request and awaits the whole answer. The request carries its
    // own time-out (QNetworkRequest::setTransferTimeout), which is also its
    // overall deadline on `scheduler`.
    static QCoro::Task<HttpResponse> send(QNetworkRequest request,
                                          QByteArray verb = QByteArrayLiteral("GET"),
                                          QByteArray body = {},
                                          qint64 maxReplyBytes = kMaximumReplyBytes,
                                          Scheduler& scheduler = Scheduler::system());

    // A GET for an image, with the image limit.
    static QCoro::Task<HttpResponse> getImage(QNetworkRequest request, Scheduler& scheduler = Scheduler::system());

    static QCoro::Task<HttpResponse> get(const QUrl& url, int timeoutMs, Scheduler& scheduler = Scheduler::system());

    // The overall deadline of a request: its transfer time-out, or
    // kDefaultDeadlineMs when it sets none.
    static int deadlineMs(const QNetworkRequest& request);

    // The response of a finished reply (status, error and the whole body).
    static HttpResponse responseOf(QNetworkReply& reply);

    // Which replies a step reads: only ok() ones, or any whole answer
    // (answered()), error pages included.
    enum class Replies { successful, anyStatus };

    // The body a step reads from `response`, or its failure, logged once
    // under `category` with the step's name.
    static StepResult<QByteArray> bodyOf(const HttpResponse& response, const QLoggingCategory& category,
                                         const QString& step, Replies replies = Replies::successful);

    // The value `read` (QByteArray -> std::optional<T>) takes from that body;
    // a body it cannot read is a bad reply (not found for a 404 page read
    // with anyStatus), logged once.
    template <typename T, typename Read>
    static StepResult<T> read(const HttpResponse& response, const QLoggingCategory& category, const QString& step,
                              Read&& read, Replies replies = Replies::successful)
    {
        return readStep<T>(bodyOf(response, category, step, replies), std::forward<Read>(read), category, step,
                           response.failure().value_or(StepFailure::badReply));
    }

    // Logs a failed response once under `category`; nothing when ok().
    static void logFailure(const HttpResponse& response, const QLoggingCategory& category, const QString& step);
};

} // namespace halvane

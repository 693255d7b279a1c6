#pragma once

#include "platform/scheduler.h"
#include "platform/step_result.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

// What came back from one web request.
struct HttpResponse {
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    int status = 0;     // HTTP status, 0 when none arrived
    QByteArray body;
    QString errorString;   // the transport's description of `error`
    // The reply was stopped before it was whole: past a limit, in framing
    // that cannot be read, or cut off by the peer. Its body is empty.
    bool cutOff = false;

    // The transport worked and the status is 2xx.
    bool ok() const { return error == QNetworkReply::NoError && status >= 200 && status < 300; }

    // The peer answered, whatever its status: for callers that tell a
    // reply from no reply, or read the body of error pages too (only where
    // it is not cutOff). Transport failures (no connection, time-out,
    // cancelled, a connection lost mid-reply) answer false.
    bool answered() const
    {
        const bool transportFailed = error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
        return status != 0 && !transportFailed;
    }

    // Why the request failed, none when ok(): the one reading of transport
    // errors and statuses. No connection (or no usable address) is
    // unreachable, a request past its deadline timed out, 404 and 410
    // not found, and any other error status or a cut reply a bad reply.
    std::optional<StepFailure> failure() const;

    // The failure's own words for the log: the transport error's name or the
    // status, never the address.
    QString failureDetail() const;
};

// The one way the application reaches web services. Only http and https
// addresses are requested: an address of any other scheme (file:, qrc:,
// data:, ...) gets an error response without touching anything. Requests run
// on the web transport's thread (HttpTransport, on libcurl), all at once,
// and each reply is read as it arrives within its bounds: the reply's head
// counts against a bound of its own, and every byte after it on the wire,
// chunk framing included, against the request's limit. A reply past a bound
// is cut there and then, however fast the peer sends; the connection is
// closed, what it held goes back to the system, and the response has an
// empty body and UnknownContentError, as a bad reply. Replies are asked for
// without compression. The request's transfer time-out is its overall
// deadline, counted from the call: on the given scheduler, where the
// transfer is stopped and the awaiting caller goes on with a timed-out
// response, and on the transport's own clock, where it ends whatever stage
// it is in (looking up the host, connecting, reading the head or the body).
// The GUI thread sees only the finished response. Sending logs nothing: the
// step that reads a response logs its failure.
class HttpClient final {
public:
    // Limits on a reply body: JSON and text answers, and images.
    static constexpr qint64 kMaximumReplyBytes = 8LL * 1024 * 1024;
    static constexpr qint64 kMaximumImageBytes = 48LL * 1024 * 1024;

    static bool isWebUrl(const QUrl& url);
    // The port a request to `url` goes to: its own, else its scheme's (443
    // for https, 80 otherwise).
    static int portOf(const QUrl& url);
    // Whether two addresses name one origin: scheme and host in any case,
    // and the port with its default.
    static bool isSameOrigin(const QUrl& a, const QUrl& b);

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

#include "platform/http_client.h"

#include "platform/executor.h"
#include "platform/heap_retention.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QSslSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <coroutine>
#include <memory>

namespace halvane {

namespace {

// What the network thread may read ahead of us. Without a bound it hands
// over data faster than it is taken and holds it all unannounced.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// TLS (its backend plugin and the libraries behind it: tens of milliseconds)
// is loaded on a worker the first time an https address is asked for, and
// the request waits for it there rather than on the GUI thread, whose frame
// (say, the first one with covers) would wait with it.
QFuture<void> tlsLoaded()
{
    static const QFuture<void> loading = QtConcurrent::run([] { QSslSocket::supportsSsl(); });
    return loading;
}

// The transfer was aborted for a body past its limit.
bool wasCutOff(const HttpResponse& response)
{
    return response.error == QNetworkReply::UnknownContentError && response.status >= 200 && response.status < 300;
}

// Resumes the awaiting coroutine from the event loop, on its next turn.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        postToMainThread([handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

// One transfer's body as read so far, and why it was stopped, if it was.
struct Transfer {
    enum class Stop { none, tooLarge, pastDeadline };

    QByteArray body;
    Stop stopped = Stop::none;

    // Moves what the reply holds into the body. Past the limit nothing more
    // is read: the body is dropped and the transfer stopped at once, before
    // the network thread may fetch more.
    void take(QNetworkReply& reply, qint64 limit)
    {
        if (stopped != Stop::none)
            return;
        const qint64 available = reply.bytesAvailable();
        if (available <= 0)
            return;
        if (available > limit - body.size()) {
            stop(reply, Stop::tooLarge);
            return;
        }
        body += reply.read(available);
    }

    void stop(QNetworkReply& reply, Stop why)
    {
        if (stopped != Stop::none)
            return;
        stopped = why;
        body = QByteArray();
        // The reply finishes inside abort(): its awaiter goes on only on the
        // event loop's next turn (see send()).
        reply.abort();
    }
};

} // namespace

std::optional<StepFailure> HttpResponse::failure() const
{
    if (ok())
        return std::nullopt;
    // Nobody else aborts a request: a cancelled one hit its transfer time-out
    // or its deadline.
    if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
        return StepFailure::timedOut;
    // No status: no peer answered (refused, no host, no network, or an
    // address that is never sent).
    if (status == 0)
        return StepFailure::unreachable;
    if (status == 404 || status == 410)
        return StepFailure::notFound;
    return StepFailure::badReply;
}

QString HttpResponse::failureDetail() const
{
    if (status != 0 && !(status >= 200 && status < 300))
        return QStringLiteral("HTTP %1").arg(status);
    if (wasCutOff(*this))
        return errorString;   // our own words: the reply was too long
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? QString::fromLatin1(name) : QStringLiteral("network error %1").arg(int(error));
}

QNetworkAccessManager& HttpClient::network()
{
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager;
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

bool HttpClient::isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QCoro::Task<HttpResponse> HttpClient::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                           qint64 maxReplyBytes, Scheduler& scheduler)
{
    HttpResponse response;
    if (!isWebUrl(request.url())) {
        response.error = QNetworkReply::ProtocolUnknownError;
        co_return response;
    }
    if (request.url().scheme().compare(u"https", Qt::CaseInsensitive) == 0) {
        const QFuture<void> tls = tlsLoaded();
        if (!tls.isFinished())
            co_await tls;
    }
    // The bytes counted are those that arrive: a compressed reply would be
    // inflated out of sight of the limit.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    // Deleted later: the reply may finish inside its own abort().
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network().sendCustomRequest(request, verb, body));
    auto transfer = std::make_shared<Transfer>();
    QNetworkReply* const r = reply.get();
    // The network thread learns the bound only once the request is posted
    // to it, which for a request with a body (even an empty one) happens on
    // the event loop's next turn: a bound set before would be lost, and the
    // thread would hand over the whole flood unannounced. Queued, it comes
    // right after the posting, before any of the answer.
    r->setReadBufferSize(kReadAheadBytes);
    QMetaObject::invokeMethod(r, [r] { r->setReadBufferSize(kReadAheadBytes); }, Qt::QueuedConnection);
    // The body is taken out of the reply as it arrives, so the bytes held
    // are counted whatever the framing; an announced length past the limit
    // is refused before any of it is read.
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, transfer, maxReplyBytes] {
        transfer->take(*r, maxReplyBytes);
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [r, transfer, maxReplyBytes](qint64, qint64 total) {
        if (total > maxReplyBytes)
            transfer->stop(*r, Transfer::Stop::tooLarge);
    });
    // The deadline's timer goes with `deadlineOwner` once the reply has
    // finished: the scheduler itself is never touched again, so it need not
    // outlive a request it was given.
    const int deadline = deadlineMs(request);
    auto deadlineOwner = std::make_unique<QObject>();
    scheduler.singleShot(deadline, deadlineOwner.get(), [r, transfer] {
        if (!r->isFinished())
            transfer->stop(*r, Transfer::Stop::pastDeadline);
    });
    co_await r;
    // A stopped reply finished inside abort(), called from one of its own
    // signals or from the deadline's timer: go on from the event loop.
    if (transfer->stopped != Transfer::Stop::none)
        co_await NextTurn{};
    deadlineOwner.reset();

    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    transfer->take(*r, maxReplyBytes);
    switch (transfer->stopped) {
    case Transfer::Stop::tooLarge:
        // What the cut reply held was freed in large blocks, which the heap
        // would keep for reuse: hand them back, away from the GUI thread.
        Executor::background().post([] { HeapRetention::releaseFreedMemory(); });
        response.error = QNetworkReply::UnknownContentError;
        response.errorString = QStringLiteral("reply longer than %1 bytes").arg(maxReplyBytes);
        co_return response;
    case Transfer::Stop::pastDeadline:
        response.error = QNetworkReply::TimeoutError;
        response.errorString = QStringLiteral("no whole reply within %1 ms").arg(deadline);
        co_return response;
    case Transfer::Stop::none:
        break;
    }
    response = responseOf(*reply);
    response.body = std::move(transfer->body);
    co_return response;
}

int HttpClient::deadlineMs(const QNetworkRequest& request)
{
    const int timeout = request.transferTimeout();
    return timeout > 0 ? timeout : kDefaultDeadlineMs;
}

HttpResponse HttpClient::responseOf(QNetworkReply& reply)
{
    HttpResponse response;
    response.error = reply.error();
    response.errorString = reply.errorString();
    response.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply.readAll();
    return response;
}

QCoro::Task<HttpResponse> HttpClient::getImage(QNetworkRequest request, Scheduler& scheduler)
{
    return send(std::move(request), QByteArrayLiteral("GET"), {}, kMaximumImageBytes, scheduler);
}

QCoro::Task<HttpResponse> HttpClient::get(const QUrl& url, int timeoutMs, Scheduler& scheduler)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return send(request, QByteArrayLiteral("GET"), {}, kMaximumReplyBytes, scheduler);
}

StepResult<QByteArray> HttpClient::bodyOf(const HttpResponse& response, const QLoggingCategory& category,
                                          const QString& step, Replies replies)
{
    const bool readable = replies == Replies::anyStatus ? response.answered() && !wasCutOff(response) : response.ok();
    if (readable)
        return response.body;
    const StepFailure failure = response.failure().value_or(StepFailure::badReply);
    logStepFailure(category, step, failure, response.failureDetail());
    return failure;
}

void HttpClient::logFailure(const HttpResponse& response, const QLoggingCategory& category, const QString& step)
{
    if (const std::optional<StepFailure> failure = response.failure())
        logStepFailure(category, step, *failure, response.failureDetail());
}

} // namespace halvane

#include "platform/http_client.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace halvane {

namespace {

// What the network thread may read ahead of us. Without a bound it hands
// over data faster than it is taken and holds it all unannounced.
constexpr qint64 kReadAheadBytes = 256 * 1024;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// The transfer was aborted for a body past its limit.
bool wasCutOff(const HttpResponse& response)
{
    return response.error == QNetworkReply::UnknownContentError && response.status >= 200 && response.status < 300;
}

// One transfer's body as read so far, and why it was stopped, if it was.
struct Transfer {
    enum class Stop { none, tooLarge, pastDeadline };

    QByteArray body;
    Stop stopped = Stop::none;

    // Adds bytes read from the reply; past the limit the body is dropped and
    // the transfer stopped. Bytes read after a stop are dropped too.
    void take(QNetworkReply& reply, const QByteArray& bytes, qint64 limit)
    {
        if (stopped != Stop::none)
            return;
        if (body.size() + bytes.size() > limit) {
            stop(reply, Stop::tooLarge);
            return;
        }
        body += bytes;
    }

    void stop(QNetworkReply& reply, Stop why)
    {
        if (stopped != Stop::none)
            return;
        stopped = why;
        body = QByteArray();
        // Queued: the reply finishes inside abort(), and its awaiter must
        // not resume inside a signal of the reply or a scheduler's timer.
        QMetaObject::invokeMethod(&reply, &QNetworkReply::abort, Qt::QueuedConnection);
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
    // Deleted later: the reply may finish inside its own abort().
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network().sendCustomRequest(request, verb, body));
    auto transfer = std::make_shared<Transfer>();
    QNetworkReply* const r = reply.get();
    r->setReadBufferSize(kReadAheadBytes);
    // The body is taken out of the reply as it arrives, so the bytes held
    // are counted whatever the framing; an announced length past the limit
    // is refused before any of it is read.
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, transfer, maxReplyBytes] {
        transfer->take(*r, r->readAll(), maxReplyBytes);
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
    deadlineOwner.reset();

    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (transfer->stopped == Transfer::Stop::none)
        transfer->take(*r, r->readAll(), maxReplyBytes);
    switch (transfer->stopped) {
    case Transfer::Stop::tooLarge:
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

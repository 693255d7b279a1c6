#include "platform/http_client.h"

#include "platform/executor.h"
#include "platform/http_transport.h"

#include <QCoreApplication>
#include <QMetaEnum>

#include <coroutine>
#include <memory>

namespace halvane {

namespace {

// One request between the caller, its deadline and its exchange. Only the
// GUI thread touches it.
struct PendingExchange {
    std::optional<HttpResponse> result;
    std::coroutine_handle<> waiter;

    // The first outcome wins; the awaiting caller goes on from the event
    // loop, never from inside a timer or a worker.
    void deliver(HttpResponse response)
    {
        if (result)
            return;
        result = std::move(response);
        if (const std::coroutine_handle<> handle = std::exchange(waiter, {}))
            handle.resume();
    }
};

// Holds a plain pointer: the awaiting coroutine owns the request, and an
// awaiter made in a co_await expression must not own anything (g++ 12 may
// destroy such a temporary twice).
struct PendingAwaiter {
    PendingExchange* pending;

    bool await_ready() const noexcept { return pending->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) const { pending->waiter = handle; }
    HttpResponse await_resume() const { return std::move(*pending->result); }
};

// Stops every request when the application quits.
void stopRequestsAtQuit()
{
    static const bool connected = [] {
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, [] { HttpTransport::instance().cancelAll(); });
        return true;
    }();
    Q_UNUSED(connected);
}

HttpTransferRequest transferOf(const QNetworkRequest& request, QByteArray verb, QByteArray body, qint64 maxReplyBytes)
{
    HttpTransferRequest exchange;
    exchange.url = request.url();
    exchange.verb = std::move(verb);
    exchange.body = std::move(body);
    exchange.maxReplyBytes = maxReplyBytes;
    exchange.deadlineMs = HttpClient::deadlineMs(request);
    for (const QByteArray& name : request.rawHeaderList())
        exchange.headers.append({name, request.rawHeader(name)});
    const QVariant policy = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    exchange.followRedirects = !policy.isValid() || policy.toInt() != QNetworkRequest::ManualRedirectPolicy;
    exchange.maxRedirects = request.maximumRedirectsAllowed();
    return exchange;
}

} // namespace

std::optional<StepFailure> HttpResponse::failure() const
{
    if (ok())
        return std::nullopt;
    // Nobody else aborts a request: a cancelled one hit its transfer time-out
    // or its deadline.
    if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
        return StepFailure::timedOut;
    if (cutOff)
        return StepFailure::badReply;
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
    if (cutOff)
        return errorString;   // our own words: the reply was too long
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? QString::fromLatin1(name) : QStringLiteral("network error %1").arg(int(error));
}

bool HttpClient::isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

int HttpClient::portOf(const QUrl& url)
{
    return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool HttpClient::isSameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

QCoro::Task<HttpResponse> HttpClient::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                           qint64 maxReplyBytes, Scheduler& scheduler)
{
    if (!isWebUrl(request.url())) {
        HttpResponse refused;
        refused.error = QNetworkReply::ProtocolUnknownError;
        co_return refused;
    }
    stopRequestsAtQuit();
    HttpTransferRequest transfer = transferOf(request, std::move(verb), std::move(body), maxReplyBytes);
    const int deadlineMs = transfer.deadlineMs;
    auto pending = std::make_shared<PendingExchange>();
    const quint64 id = HttpTransport::instance().start(std::move(transfer), [pending](HttpResponse response) {
        postToMainThread([pending, response = std::move(response)]() mutable { pending->deliver(std::move(response)); });
    });
    // The deadline's timer goes with `deadlineOwner` once the response is
    // in: the scheduler itself is never touched again, so it need not
    // outlive a request it was given. At the deadline the transfer stops at
    // once, and its timed-out response is the caller's.
    auto deadlineOwner = std::make_unique<QObject>();
    scheduler.singleShot(deadlineMs, deadlineOwner.get(), [id] { HttpTransport::instance().cancel(id); });
    HttpResponse response = co_await PendingAwaiter{pending.get()};
    deadlineOwner.reset();
    co_return response;
}

int HttpClient::deadlineMs(const QNetworkRequest& request)
{
    const int timeout = request.transferTimeout();
    return timeout > 0 ? timeout : kDefaultDeadlineMs;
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
    const bool readable = replies == Replies::anyStatus ? response.answered() && !response.cutOff : response.ok();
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

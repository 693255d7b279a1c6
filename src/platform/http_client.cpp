#include "platform/http_client.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace halvane {

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// The transfer was aborted for a body past its limit.
bool wasCutOff(const HttpResponse& response)
{
    return response.error == QNetworkReply::UnknownContentError && response.status >= 200 && response.status < 300;
}

} // namespace

std::optional<StepFailure> HttpResponse::failure() const
{
    if (ok())
        return std::nullopt;
    // Nobody else aborts a request: a cancelled one hit its transfer time-out.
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
                                           qint64 maxReplyBytes)
{
    HttpResponse response;
    if (!isWebUrl(request.url())) {
        response.error = QNetworkReply::ProtocolUnknownError;
        co_return response;
    }
    // Deleted later: the reply may finish inside its own abort().
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network().sendCustomRequest(request, verb, body));
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [r = reply.get(), tooLarge, maxReplyBytes](qint64 received, qint64 total) {
                         if (*tooLarge || (received <= maxReplyBytes && total <= maxReplyBytes))
                             return;
                         *tooLarge = true;
                         QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
                     });
    co_await reply.get();
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (*tooLarge) {
        response.error = QNetworkReply::UnknownContentError;
        response.errorString = QStringLiteral("reply longer than %1 bytes").arg(maxReplyBytes);
        co_return response;
    }
    co_return responseOf(*reply);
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

QCoro::Task<HttpResponse> HttpClient::getImage(QNetworkRequest request)
{
    return send(std::move(request), QByteArrayLiteral("GET"), {}, kMaximumImageBytes);
}

QCoro::Task<HttpResponse> HttpClient::get(const QUrl& url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return send(request);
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

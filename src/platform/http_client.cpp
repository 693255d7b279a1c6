#include "platform/http_client.h"

#include "platform/logging.h"

#include <QNetworkAccessManager>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace halvane {

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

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
        qCWarning(lcPlatform, "Reply from %s exceeded %lld bytes; dropped", qUtf8Printable(request.url().host()),
                  static_cast<long long>(maxReplyBytes));
        response.error = QNetworkReply::UnknownContentError;
        co_return response;
    }
    response.error = reply->error();
    response.errorString = reply->errorString();
    response.body = reply->readAll();
    co_return response;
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

} // namespace halvane

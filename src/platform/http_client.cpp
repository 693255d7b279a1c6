#include "platform/http_client.h"

#include <QNetworkAccessManager>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace halvane {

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

QCoro::Task<HttpResponse> HttpClient::send(QNetworkRequest request, QByteArray verb, QByteArray body)
{
    HttpResponse response;
    if (!isWebUrl(request.url())) {
        response.error = QNetworkReply::ProtocolUnknownError;
        co_return response;
    }
    std::unique_ptr<QNetworkReply> reply(network().sendCustomRequest(request, verb, body));
    co_await reply.get();
    response.error = reply->error();
    response.errorString = reply->errorString();
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::get(const QUrl& url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return send(request);
}

} // namespace halvane

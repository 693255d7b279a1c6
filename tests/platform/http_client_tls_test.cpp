#include "platform/http_client.h"

#include "support/mapped_files.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace halvane;

namespace {

// A self-signed certificate for "localhost" (ECDSA P-256, valid to 2126).
constexpr const char* kLocalhostCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBlDCCATugAwIBAgIUbG0IfXJmfEa4ObO4sA6fbowybaYwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTIxODA3MzczMVoYDzIxMjYxMTI0
MDczNzMxWjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAScPFPXInzY7u0fNYPvhK8IjWb6xh0a+CUY0DFpWJHavuUnXhAFOIjH
MBWJRv7Gl3/7ni7/Ffa7PouMiQICoY39o2kwZzAdBgNVHQ4EFgQUeQNFQvpOpbrK
Ng4gBalIj6P97iEwHwYDVR0jBBgwFoAUeQNFQvpOpbrKNg4gBalIj6P97iEwDwYD
VR0TAQH/BAUwAwEB/zAUBgNVHREEDTALgglsb2NhbGhvc3QwCgYIKoZIzj0EAwID
RwAwRAIgE1cyH34xYm+G64MWxkVlh5lYX8K7gF3UFkELmEi9t5ECIFSpS/MIbmrM
KdX4nWUD18HI838M+dnLEn8LvMuxB+Fo
-----END CERTIFICATE-----
)";
constexpr const char* kLocalhostKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgnDSBtDJCu+RonFHB
a6mrnXT4PQqC52Ok2DdNdPQaAr2hRANCAAScPFPXInzY7u0fNYPvhK8IjWb6xh0a
+CUY0DFpWJHavuUnXhAFOIjHMBWJRv7Gl3/7ni7/Ffa7PouMiQICoY39
-----END PRIVATE KEY-----
)";

quint16 closedPort()
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    return port;
}

// In a process of its own (no earlier test may have loaded TLS): an https
// address whose port refuses loads no TLS; one that answers is fetched over
// TLS, its certificate checked against the address's host.
void tlsLoadsOnlyForAConnection()
{
    const HttpResponse refused =
        QCoro::waitFor(HttpClient::get(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(closedPort())), 20'000));
    const bool loadedEarly = test::MappedFiles::anyPathContains("libqopensslbackend");

    const QSslCertificate certificate{QByteArray(kLocalhostCertificate)};
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
    serving.setLocalCertificate(certificate);
    serving.setPrivateKey(QSslKey(QByteArray(kLocalhostKey), QSsl::Ec));
    QSslServer server;
    server.setSslConfiguration(serving);
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&server] {
        auto* socket = static_cast<QSslSocket*>(server.nextPendingConnection());
        QObject::connect(socket, &QSslSocket::readyRead, socket, [socket] {
            if (socket->readAll().contains("\r\n\r\n"))
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        });
    });
    server.listen(QHostAddress::LocalHost);
    const HttpResponse fetched =
        QCoro::waitFor(HttpClient::get(QUrl(QStringLiteral("https://localhost:%1/x").arg(server.serverPort())), 20'000));
    const HttpResponse wrongHost =
        QCoro::waitFor(HttpClient::get(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(server.serverPort())), 20'000));

    const bool ok = refused.error == QNetworkReply::ConnectionRefusedError && !loadedEarly && fetched.ok()
                    && fetched.body == "ok" && wrongHost.error == QNetworkReply::SslHandshakeFailedError;
    std::fprintf(stderr, "%s", ok ? "tls as needed"
                                  : QStringLiteral("wrong: refused %1 early %2 fetched %3 [%4] wrong host %5")
                                        .arg(int(refused.error)).arg(loadedEarly).arg(int(fetched.error))
                                        .arg(fetched.errorString).arg(int(wrongHost.error)).toLocal8Bit().constData());
    std::exit(0);
}

} // namespace

TEST(HttpClientTls, TlsLoadsOnlyOnceAnHttpsConnectionStandsAndChecksItsHost)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // a fresh process, with Qt's threads
    EXPECT_EXIT(tlsLoadsOnlyForAConnection(), testing::ExitedWithCode(0), "tls as needed$");
}

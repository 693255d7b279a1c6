#include "platform/http_client.h"
#include "platform/http_transport.h"


#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>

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

// An https peer for "localhost" that answers every request on a connection
// kept open, and counts its connections.
class LocalhostTlsPeer {
public:
    LocalhostTlsPeer()
    {
        const QSslCertificate certificate{QByteArray(kLocalhostCertificate)};
        QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
        serving.setLocalCertificate(certificate);
        serving.setPrivateKey(QSslKey(QByteArray(kLocalhostKey), QSsl::Ec));
        m_server.setSslConfiguration(serving);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (auto* socket = static_cast<QSslSocket*>(m_server.nextPendingConnection())) {
                ++m_connections;
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QSslSocket::readyRead, socket, [socket, received] {
                    *received += socket->readAll();
                    for (qsizetype end; (end = received->indexOf("\r\n\r\n")) >= 0;) {
                        received->remove(0, end + 4);
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                    }
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

private:
    QSslServer m_server;
    int m_connections = 0;
};

} // namespace

TEST(HttpClientTls, AnHttpsPeerIsCheckedAgainstItsHostAndItsConnectionKept)
{
    HttpTransport::instance().setTrustedCertificates(QByteArray(kLocalhostCertificate));
    LocalhostTlsPeer peer;
    // A lyrics chain is three requests to one host: one connection, one
    // handshake.
    for (int i = 0; i < 3; ++i) {
        const HttpResponse fetched =
            QCoro::waitFor(HttpClient::get(QUrl(QStringLiteral("https://localhost:%1/x").arg(peer.port())), 20'000));
        EXPECT_TRUE(fetched.ok()) << fetched.errorString.toStdString();
        EXPECT_EQ(fetched.body, "ok");
    }
    EXPECT_EQ(peer.connections(), 1);

    // The certificate names "localhost", not the address.
    const HttpResponse wrongHost =
        QCoro::waitFor(HttpClient::get(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(peer.port())), 20'000));
    EXPECT_EQ(wrongHost.error, QNetworkReply::SslHandshakeFailedError);

    const HttpResponse refused =
        QCoro::waitFor(HttpClient::get(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(closedPort())), 20'000));
    EXPECT_EQ(refused.error, QNetworkReply::ConnectionRefusedError);
    HttpTransport::instance().setTrustedCertificates({});

    // Without the test's certificate trusted, the system's store refuses it.
    const HttpResponse untrusted =
        QCoro::waitFor(HttpClient::get(QUrl(QStringLiteral("https://localhost:%1/y").arg(peer.port())), 20'000));
    EXPECT_EQ(untrusted.error, QNetworkReply::SslHandshakeFailedError);
}

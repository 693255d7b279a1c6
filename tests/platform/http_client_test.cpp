#include "platform/http_client.h"

#include "support/fake_web_server.h"
#include "support/http_send_into.h"
#include "support/manual_scheduler.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

using namespace halvane;

TEST(HttpClient, AReplyPastItsLimitIsDroppedAsABadReply)
{
    test::FakeWebServer server;
    server.on(QStringLiteral("/big.json"), test::FakeResponse::json(QByteArray(HttpClient::kMaximumReplyBytes + 1, ' ')));
    server.on(QStringLiteral("/full.json"), test::FakeResponse::json(QByteArray(HttpClient::kMaximumReplyBytes, ' ')));

    const HttpResponse big = QCoro::waitFor(HttpClient::get(QUrl(server.baseUrl() + "/big.json"), 20'000));
    EXPECT_EQ(big.error, QNetworkReply::UnknownContentError);
    EXPECT_TRUE(big.body.isEmpty());
    EXPECT_FALSE(big.ok());

    const HttpResponse full = QCoro::waitFor(HttpClient::get(QUrl(server.baseUrl() + "/full.json"), 20'000));
    EXPECT_TRUE(full.ok());
    EXPECT_EQ(full.body.size(), HttpClient::kMaximumReplyBytes);

    // Images have a limit of their own, above the one for JSON.
    QNetworkRequest image(QUrl(server.baseUrl() + "/big.json"));
    image.setTransferTimeout(20'000);
    const HttpResponse picture = QCoro::waitFor(HttpClient::getImage(image));
    EXPECT_TRUE(picture.ok());
    EXPECT_EQ(picture.body.size(), HttpClient::kMaximumReplyBytes + 1);
}

TEST(HttpClient, AnEndlessChunkedBodyIsCutNearItsLimit)
{
    // Body bytes are counted as they are read, whatever the framing: a
    // chunked body that never ends costs little more than the limit.
    for (const qint64 limit : {HttpClient::kMaximumReplyBytes, HttpClient::kMaximumImageBytes}) {
        SCOPED_TRACE(limit);
        test::FakeWebServer server;
        server.on(QStringLiteral("/endless"), test::FakeResponse::endlessChunks());
        test::ManualScheduler scheduler;   // the deadline is not what ends it
        QNetworkRequest request(QUrl(server.baseUrl() + "/endless"));
        request.setTransferTimeout(30'000);
        std::optional<HttpResponse> response;
        test::sendInto(&response, request, limit, &scheduler);
        ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 90'000));

        EXPECT_EQ(response->error, QNetworkReply::UnknownContentError);
        EXPECT_EQ(response->failure(), StepFailure::badReply);
        EXPECT_TRUE(response->body.isEmpty());
        EXPECT_GE(server.endlessBytesSent(), limit);
        EXPECT_LT(server.endlessBytesSent(), 3 * limit);
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.openEndlessBodies() == 0; }, 5000));   // the client hung up
    }
}

TEST(HttpClient, ATricklingPeerEndsAtTheRequestsDeadline)
{
    // A byte every 20 ms never lets the transfer time-out (silence) run out;
    // the deadline of the same length on the scheduler's clock ends it.
    test::FakeWebServer server;
    server.on(QStringLiteral("/slow"), test::FakeResponse::trickle(20));
    test::ManualScheduler scheduler;
    QNetworkRequest request(QUrl(server.baseUrl() + "/slow"));
    request.setTransferTimeout(6000);
    std::optional<HttpResponse> response;
    test::sendInto(&response, request, HttpClient::kMaximumReplyBytes, &scheduler);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.endlessBytesSent() >= 3; }, 5000));

    scheduler.advance(5999);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.endlessBytesSent() >= 6; }, 5000));
    EXPECT_FALSE(response.has_value());

    scheduler.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 5000));
    EXPECT_EQ(response->failure(), StepFailure::timedOut);
    EXPECT_TRUE(response->body.isEmpty());
}

// An https address goes out as any request: to a port nobody listens on,
// the refusal comes back (TLS starts only once a connection stands).
TEST(HttpClient, AnHttpsRequestGoesOutOnceTlsHasLoaded)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const HttpResponse response =
        QCoro::waitFor(HttpClient::get(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(port)), 20'000));
    EXPECT_EQ(response.error, QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(response.status, 0);
}

namespace {

// A peer that answers with a status line and then one more byte of a header
// line every 20 ms, never ending the head.
class HeadTricklePeer {
public:
    HeadTricklePeer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            m_open = true;
            QObject::connect(socket, &QTcpSocket::disconnected, [this] { m_open = false; });
            socket->write("HTTP/1.1 200 OK\r\nX-Slow: ");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(20);
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/slow").arg(m_server.serverPort()); }
    bool connectionOpen() const { return m_open; }

private:
    QTcpServer m_server;
    bool m_open = false;
};

} // namespace

TEST(HttpClient, TheDeadlineEndsARequestWhoseHeadNeverEnds)
{
    // On the scheduler's clock: the caller goes on at the deadline, and the
    // exchange hangs up soon after.
    {
        HeadTricklePeer peer;
        test::ManualScheduler scheduler;
        QNetworkRequest request{QUrl(peer.url())};
        request.setTransferTimeout(60'000);
        std::optional<HttpResponse> response;
        test::sendInto(&response, request, HttpClient::kMaximumReplyBytes, &scheduler);
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.connectionOpen(); }, 5000));
        QTest::qWait(100);
        EXPECT_FALSE(response.has_value());
        scheduler.advance(60'000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 5000));
        EXPECT_EQ(response->failure(), StepFailure::timedOut);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !peer.connectionOpen(); }, 5000)) << "the exchange went on";
    }
    // On the exchange's own clock, even where the scheduler's never comes: a
    // trickle never lets a time-out of silence run out.
    {
        HeadTricklePeer peer;
        test::ManualScheduler scheduler;
        QNetworkRequest request{QUrl(peer.url())};
        request.setTransferTimeout(300);
        std::optional<HttpResponse> response;
        test::sendInto(&response, request, HttpClient::kMaximumReplyBytes, &scheduler);
        ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 15'000));
        EXPECT_EQ(response->failure(), StepFailure::timedOut);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !peer.connectionOpen(); }, 5000));
    }
}

TEST(HttpClient, RequestsGoOutAsHttpOneOneWithTheirOwnHeadersOnly)
{
    test::FakeWebServer server;
    server.on(QStringLiteral("/echo"), test::FakeResponse::json("{}"));
    QNetworkRequest request(QUrl(server.baseUrl() + "/echo?q=a%20b"));
    request.setTransferTimeout(20'000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer t");
    const HttpResponse sent = QCoro::waitFor(HttpClient::send(request, "POST", "{\"a\":1}"));
    ASSERT_TRUE(sent.ok()) << sent.errorString.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const test::RecordedRequest& seen = server.requests().first();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.rawPath, QStringLiteral("/echo"));
    EXPECT_EQ(seen.query.queryItemValue(QStringLiteral("q")), QStringLiteral("a b"));
    EXPECT_EQ(seen.headers.value("content-type"), "application/json");
    EXPECT_EQ(seen.headers.value("authorization"), "Bearer t");
    EXPECT_EQ(seen.headers.value("accept-encoding"), "identity");
    EXPECT_EQ(seen.body, "{\"a\":1}");

    // An address with a query and no path asks for the root.
    server.on(QStringLiteral("/"), test::FakeResponse::json("{}"));
    EXPECT_TRUE(QCoro::waitFor(HttpClient::get(QUrl(server.baseUrl() + "?only=query"), 20'000)).ok());
    EXPECT_EQ(server.requests().last().rawPath, QStringLiteral("/"));
    EXPECT_EQ(server.requests().last().query.queryItemValue(QStringLiteral("only")), QStringLiteral("query"));

    // A value with a line break would write a header of its own: such a
    // request is never sent.
    QNetworkRequest injected(QUrl(server.baseUrl() + "/echo"));
    injected.setRawHeader("Authorization", "Bearer t\r\nX-Injected: 1");
    const HttpResponse refused = QCoro::waitFor(HttpClient::get(injected.url(), 20'000));
    EXPECT_TRUE(refused.ok());   // the same address without the header goes out
    const HttpResponse broken = QCoro::waitFor(HttpClient::send(injected));
    EXPECT_FALSE(broken.ok());
    EXPECT_EQ(broken.status, 0);
    EXPECT_EQ(server.requests().size(), 3);
}

TEST(HttpClient, RedirectsAreFollowedButNotToPlainHttpNorWithCredentialsElsewhere)
{
    test::FakeWebServer origin;
    test::FakeWebServer elsewhere;
    elsewhere.on(QStringLiteral("/there"), test::FakeResponse::json("{\"moved\":true}"));
    origin.on(QStringLiteral("/here"), test::FakeResponse::json("{}"));
    origin.on(QStringLiteral("/moved"), test::FakeResponse::redirect(302, elsewhere.baseUrl() + "/there"));
    origin.on(QStringLiteral("/local"), test::FakeResponse::redirect(301, QStringLiteral("/here")));

    QNetworkRequest moved(QUrl(origin.baseUrl() + "/moved"));
    moved.setRawHeader("Authorization", "Bearer secret");
    const HttpResponse followed = QCoro::waitFor(HttpClient::send(moved));
    EXPECT_TRUE(followed.ok()) << followed.status << " " << followed.errorString.toStdString();
    EXPECT_EQ(followed.body, "{\"moved\":true}");
    ASSERT_EQ(elsewhere.requests().size(), 1);
    EXPECT_FALSE(elsewhere.requests().first().headers.contains("authorization"));

    QNetworkRequest local(QUrl(origin.baseUrl() + "/local"));
    local.setRawHeader("Authorization", "Bearer secret");
    EXPECT_TRUE(QCoro::waitFor(HttpClient::send(local)).ok());
    EXPECT_EQ(origin.requestsTo(QStringLiteral("/here")).first().headers.value("authorization"), "Bearer secret");

    // Asked not to follow, the caller sees the redirect itself.
    moved.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const HttpResponse manual = QCoro::waitFor(HttpClient::send(moved));
    EXPECT_EQ(manual.status, 302);
    EXPECT_EQ(elsewhere.requests().size(), 1);
}

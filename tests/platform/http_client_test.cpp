#include "platform/http_client.h"

#include "support/fake_web_server.h"
#include "support/manual_scheduler.h"

#include <QTcpServer>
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

namespace {

// Sends `request` and puts the response into `out` when it ends.
QCoro::Task<> sendInto(std::optional<HttpResponse>* out, QNetworkRequest request, qint64 limit, Scheduler* scheduler)
{
    *out = co_await HttpClient::send(request, QByteArrayLiteral("GET"), {}, limit, *scheduler);
}

} // namespace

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
        sendInto(&response, request, limit, &scheduler);
        ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 20'000));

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
    sendInto(&response, request, HttpClient::kMaximumReplyBytes, &scheduler);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.endlessBytesSent() >= 3; }, 5000));

    scheduler.advance(5999);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.endlessBytesSent() >= 6; }, 5000));
    EXPECT_FALSE(response.has_value());

    scheduler.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 5000));
    EXPECT_EQ(response->failure(), StepFailure::timedOut);
    EXPECT_TRUE(response->body.isEmpty());
}

// An https address first waits for TLS to load (on a worker), then goes out
// as any request: to a port nobody listens on, the refusal comes back.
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

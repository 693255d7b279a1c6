#include "platform/http_client.h"

#include "support/fake_web_server.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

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

/*
 * Runs a real Telemetry object against a local fake web server and checks both what is posted and
 * what is kept in the preferences. The fixture points the telemetry endpoint at the server through
 * an environment variable. A test calls send, waits until the server has recorded the request,
 * then parses the recorded body. The anonymous id in the preferences links the two sides: the
 * posted clientUser has to be its SHA-256 digest.
 */
#include "platform/telemetry.h"

#include "platform/http_client.h"
#include "platform/preferences.h"
#include "support/fake_web_server.h"
#include "support/temp_home.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class TelemetryTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so Telemetry is constructed before the
    // variable is set. The tests therefore rely on the endpoint being read later than
    // construction.
    TelemetryTest() { home.setEnv("HALVANE_ENDPOINT_TELEMETRY", server.baseUrl().toUtf8()); }

    QJsonObject sentSignal(int index)
    {
        // Each request body is an array holding one signal. The index must be below the number of
        // recorded requests, so wait for them first; a body that does not parse gives an empty
        // object rather than a crash.
        return QJsonDocument::fromJson(server.requests().at(index).body).array().at(0).toObject();
    }

    // Declaration order matters: the temporary home comes first so that the preferences are opened
    // after it is in place, and telemetry comes last because it refers to the opened preferences.
    test::TempHome home;
    test::FakeWebServer server;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    Telemetry telemetry{*preferences};
};

bool isLowerHex64(const QString& text)
{
    // A SHA-256 digest is 32 bytes, which makes 64 hex digits; upper-case digits do not match.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

TEST_F(TelemetryTest, PostsOneSignalAsTheServiceExpects)
{
    server.on(QStringLiteral("/v2/"), test::FakeResponse::json("{}"));
    telemetry.send(QStringLiteral("trackPlayed"), {{QStringLiteral("backend"), QStringLiteral("Spotify")},
                                                   {QStringLiteral("note"), QStringLiteral("a:b")}});
    ASSERT_TRUE(server.waitForRequests(1));
    const test::RecordedRequest& request = server.requests().at(0);
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QStringLiteral("/v2/"));
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));

    const QJsonArray body = QJsonDocument::fromJson(request.body).array();
    ASSERT_EQ(body.size(), 1);
    const QJsonObject signal = body.at(0).toObject();
    // The exact count catches an added member as well as a lost one: the five checked next and the
    // payload.
    EXPECT_EQ(signal.size(), 6);
    EXPECT_EQ(signal.value(u"appID").toString(), QStringLiteral("C17E0B93-2D58-4C6A-9E31-57B08D2F6C14"));
    EXPECT_TRUE(isLowerHex64(signal.value(u"clientUser").toString()));
    // 36 characters is the length of a UUID without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(signal.value(u"sessionID").toString().size(), 36);
    EXPECT_EQ(signal.value(u"type").toString(), QStringLiteral("trackPlayed"));
    EXPECT_TRUE(signal.value(u"isTestMode").isBool());
    EXPECT_FALSE(signal.value(u"isTestMode").toBool());

    const QJsonArray payload = signal.value(u"payload").toArray();
    // Three standard entries come first, then the two given by the caller.
    ASSERT_EQ(payload.size(), 5);
    EXPECT_TRUE(payload.at(0).toString().startsWith(u"appVersion:"));
    EXPECT_TRUE(payload.at(1).toString().startsWith(u"osVersion:"));
    EXPECT_EQ(payload.at(2).toString(), QStringLiteral("telemetryClientVersion:HalvaneNative-1.0"));
    EXPECT_EQ(payload.at(3).toString(), QStringLiteral("backend:Spotify"));
    // The colon inside the value is not escaped, so a reader has to split an entry at its first
    // colon: note, then a:b.
    EXPECT_EQ(payload.at(4).toString(), QStringLiteral("note:a:b"));
}

TEST_F(TelemetryTest, SessionStaysAndClientUserIsTheDigestOfTheStoredId)
{
    telemetry.send(QStringLiteral("a"));
    telemetry.send(QStringLiteral("b"));
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(sentSignal(0).value(u"sessionID"), sentSignal(1).value(u"sessionID"));
    EXPECT_EQ(sentSignal(0).value(u"clientUser"), sentSignal(1).value(u"clientUser"));
    // Without parameters only the three standard entries are left.
    EXPECT_EQ(sentSignal(0).value(u"payload").toArray().size(), 3);

    const QString id = preferences->value(QStringLiteral("hv_telemetry_anon_id")).toString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    // The digest is taken over the id's text, hyphens and upper case included, not over the 16
    // bytes the text stands for.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(sentSignal(0).value(u"clientUser").toString(), digest);
}

TEST_F(TelemetryTest, EmptyStoredIdIsReplaced)
{
    preferences->setValue(QStringLiteral("hv_telemetry_anon_id"), QString());
    const QString before = telemetry.clientUser();
    const QString stored = preferences->value(QStringLiteral("hv_telemetry_anon_id")).toString();
    EXPECT_EQ(stored.size(), 36);
    EXPECT_TRUE(isLowerHex64(before));
    // The new id was stored, so a second call gives the same digest.
    EXPECT_EQ(telemetry.clientUser(), before);

    // Emptying the id again on the same object must give a new one, which shows that the digest
    // follows the preferences and is not remembered from the first call.
    preferences->setValue(QStringLiteral("hv_telemetry_anon_id"), QString());
    EXPECT_NE(telemetry.clientUser(), before);
}

// The README's off switch: an endpoint that is no web address sends
// nothing and does not even make the anonymous id.
TEST_F(TelemetryTest, AnEndpointThatIsNoWebAddressTurnsTheSignalsOff)
{
    // This replaces the address set by the fixture, after telemetry was built but before the send.
    home.setEnv("HALVANE_ENDPOINT_TELEMETRY", "off");
    telemetry.send(QStringLiteral("appLaunched"), {{QStringLiteral("backend"), QStringLiteral("本地音乐")}});
    EXPECT_FALSE(preferences->contains(QStringLiteral("hv_telemetry_anon_id")));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TelemetryTest, SilentServerCostsTheCallerNothing)
{
    server.on(QStringLiteral("/v2/"), test::FakeResponse::silence());
    telemetry.send(QStringLiteral("appLaunched"));   // returns at once
    EXPECT_TRUE(server.waitForRequests(1));
}

TEST_F(TelemetryTest, AnEndlessReplyIsCutAtTheWebClientsLimit)
{
    // The reply is never used, yet it is read within the limit every web
    // request has: the connection is closed near it.
    server.on(QStringLiteral("/v2/"), test::FakeResponse::endlessChunks());
    telemetry.send(QStringLiteral("appLaunched"));
    ASSERT_TRUE(server.waitForRequests(1));
    // Both conditions are needed: no body is open before the reply starts either, so the byte
    // count shows that it did start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.endlessBytesSent() > 0 && server.openEndlessBodies() == 0; },
                                20'000));
    // The server counts what it sent, which can be more than the client read before closing, so
    // the bound leaves room above the limit itself.
    EXPECT_LT(server.endlessBytesSent(), 3 * HttpClient::kMaximumReplyBytes);
}

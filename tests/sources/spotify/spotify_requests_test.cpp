// How Spotify requests travel: redirects, the reply-size limit and refused tokens.
#include "spotify_provider_fixture.h"

#include "platform/http_client.h"

#include <QSignalSpy>

using namespace halvane;
using namespace halvane::test;

namespace {

// The path fetchTracks asks for when it is given no playlist id.
const QString kLiked = QStringLiteral("/v1/me/tracks");

// An id and a name are enough for the provider to count an entry as a track.
QJsonObject minimalTrackObject(int index)
{
    return {{"id", QStringLiteral("t%1").arg(index)}, {"name", QStringLiteral("Song %1").arg(index)}};
}

// A listing with one track and no link to a next page, so reading it takes a single successful
// request.
QByteArray onePage()
{
    return QJsonDocument(QJsonObject{{"items", QJsonArray{QJsonObject{{"track", minimalTrackObject(0)}}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class SpotifyRequestsTest : public SpotifyProviderFixture {
protected:
    // No playlist id selects the liked tracks. A failure comes back as an empty list, so its
    // reason has to be read from lastError.
    QList<LibraryTrack> fetchLiked() { return finish(provider->fetchTracks(std::nullopt, {})); }

    // Another origin (a second local port) that would take whatever is sent.
    FakeWebServer elsewhere;
};

// A client that follows a 307 repeats the method and the body, which for the grant would hand over
// the refresh token; a followed GET could take the Authorization header along.
TEST_F(SpotifyRequestsTest, NoRedirectCarriesATokenToAnotherOrigin)
{
    struct Case {
        const char* name;
        QString path;        // on the Spotify server, answered with a redirect
        int status;
        // Ten seconds in the grant row forces a refresh; an hour in the others keeps them from
        // sending one first.
        double lifetime;     // of the signed-in access token
        // Called after makeSignedIn, so it works on the provider of its own row.
        std::function<void()> request;
    };
    const Case cases[] = {
        {"API GET", kLiked, 302, 3600, [this] { EXPECT_TRUE(fetchLiked().isEmpty()); }},
        {"API PUT", QStringLiteral("/v1/me/player/play"), 307, 3600,
         [this] { finish(provider->playTrack(QStringLiteral("abc"))); }},
        {"refresh grant", kTokenPath, 307, 10, [this] { EXPECT_EQ(finish(provider->ensureValidToken()), std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSignedIn(c.lifetime);
        server.on(c.path, FakeResponse::redirect(c.status, elsewhere.baseUrl() + c.path));
        elsewhere.on(c.path, FakeResponse::json(onePage()));
        c.request();
        // Shows that the redirect was really handed out; otherwise silence at the other server
        // would prove nothing.
        ASSERT_FALSE(server.requestsTo(c.path).isEmpty());
        // A followed redirect could arrive after the call has returned, so it gets a moment to
        // show up.
        QTest::qWait(30);
        EXPECT_TRUE(elsewhere.requests().isEmpty());
    }
    // The redirect is reported as the reply it is.
    makeSignedIn();
    // The 302 set in the first row still answers this path. Its body is empty, so the message ends
    // at the colon.
    fetchLiked();
    EXPECT_EQ(provider->lastError(), QStringLiteral("Spotify API 返回 HTTP 302："));
}

TEST_F(SpotifyRequestsTest, ARedirectOnTheSameOriginIsNotFollowedEither)
{
    makeSignedIn();
    server.on(kLiked, FakeResponse::redirect(301, server.baseUrl() + QStringLiteral("/v1/moved")));
    // Following the redirect would yield one track, so the empty list below shows that it was not
    // followed.
    server.on(QStringLiteral("/v1/moved"), FakeResponse::json(onePage()));
    EXPECT_TRUE(fetchLiked().isEmpty());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/v1/moved")).isEmpty());
}

TEST_F(SpotifyRequestsTest, RepliesLongerThanTheWebLimitAreCutOff)
{
    makeSignedIn();
    // Valid JSON with one track, padded past the limit.
    const QByteArray padding(HttpClient::kMaximumReplyBytes, 'x');
    // The track stands before the padding: a reader that made do with the part received would
    // still find it.
    const QByteArray huge = R"({"items":[{"track":{"id":"t0","name":"Song"}}],"pad":")" + padding + R"("})";
    server.on(kLiked, FakeResponse::json(huge));
    EXPECT_TRUE(fetchLiked().isEmpty());
    ASSERT_TRUE(provider->lastError().has_value());
    // The status was a success, so the message carries 200 although the listing failed.
    EXPECT_TRUE(provider->lastError()->startsWith(QStringLiteral("Spotify API 返回 HTTP 200：")));

    server.on(kTokenPath, FakeResponse::json(R"({"access_token":"access-2","pad":")" + padding + R"("})"));
    // Signed in again with a token that is due, so that the oversized token reply is the one being
    // read.
    makeSignedIn(10);
    EXPECT_EQ(finish(provider->ensureValidToken()), std::nullopt);
}

// The token still has time left, so only the 401 can trigger the refresh. The order is: liked
// tracks with the old token, one grant, liked tracks again with access-2.
TEST_F(SpotifyRequestsTest, A401RefreshesOnceAndRepeatsTheRequest)
{
    makeSignedIn();
    server.on(kTokenPath, FakeResponse::json(R"({"access_token":"access-2","expires_in":3600})"));
    server.on(kLiked, [](const RecordedRequest& request) {
        return request.headers.value("authorization") == "Bearer access-2" ? FakeResponse::json(onePage())
                                                                          : FakeResponse::json("{}", 401);
    });
    EXPECT_EQ(fetchLiked().size(), 1);
    EXPECT_EQ(server.requestsTo(kTokenPath).size(), 1);
    EXPECT_EQ(server.requestsTo(kLiked).size(), 2);
    EXPECT_EQ(provider->lastError(), std::nullopt);
    EXPECT_TRUE(provider->isConnected());
}

// One refresh and one repeat are the limit. A second 401 ends the login instead of starting
// another round, and the tokens are removed.
TEST_F(SpotifyRequestsTest, A401AfterTheRefreshAsksForANewLogin)
{
    makeSignedIn();
    server.on(kTokenPath, FakeResponse::json(R"({"access_token":"access-2","expires_in":3600})"));
    server.on(kLiked, FakeResponse::json(R"({"error":{"status":401}})", 401));
    // Attached after signing in, so it counts the sign-out alone.
    QSignalSpy connection(provider.get(), &SpotifyLibraryProvider::isConnectedChanged);

    EXPECT_TRUE(fetchLiked().isEmpty());
    EXPECT_EQ(server.requestsTo(kTokenPath).size(), 1);
    EXPECT_EQ(server.requestsTo(kLiked).size(), 2);
    EXPECT_EQ(provider->lastError(), SpotifyLibraryProvider::kLoginExpired);
    EXPECT_FALSE(provider->isConnected());
    EXPECT_EQ(connection.size(), 1);
    EXPECT_TRUE(secrets.secrets.isEmpty());

    // Signed out: nothing more is sent until a new login.
    const qsizetype sent = server.requests().size();
    // Later calls stop before sending, and must not replace the message that asks for a new login.
    EXPECT_TRUE(fetchLiked().isEmpty());
    finish(provider->playTrack(QStringLiteral("abc")));
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(provider->lastError(), SpotifyLibraryProvider::kLoginExpired);
}

// A 503 from the token endpoint says nothing about whether the login is still good, so the tokens
// stay. The request isn't repeated either, as there is no new token to try.
TEST_F(SpotifyRequestsTest, AFailedRefreshAfterA401KeepsTheLoginAndSaysSo)
{
    makeSignedIn();
    server.on(kTokenPath, FakeResponse::json("{}", 503));
    server.on(kLiked, FakeResponse::json("{}", 401));
    EXPECT_TRUE(fetchLiked().isEmpty());
    EXPECT_EQ(server.requestsTo(kLiked).size(), 1);
    EXPECT_EQ(provider->lastError(), SpotifyLibraryProvider::kLoginExpired);
    EXPECT_TRUE(provider->isConnected());
    EXPECT_FALSE(secrets.secrets.isEmpty());
}

/*
 * Drives the provider's token handling from end to end. Stored tokens and an expiry go in through
 * the fake secret store and the preferences; ensureValidToken then hands back the access token as
 * it is or posts a refresh grant to the fake server, and the tests check the result, what is
 * stored and what was sent. One test's steps share the fixture's stores, server and scheduler, so
 * recorded requests add up over the rows of a table while an answer set with server.on replaces
 * the one before. Calls wrapped in finish run to their end before the next line.
 */
#include "spotify_provider_fixture.h"

#include "sources/spotify/spotify_token_reply.h"
#include "sources/spotify/spotify_web_client.h"

#include <QTest>

using namespace halvane;
using namespace halvane::test;

// Adds nothing to the fixture; the type of its own gives these tests their own suite name.
class SpotifyProviderTokensTest : public SpotifyProviderFixture {};

// Being connected and having a usable token are two questions. A refresh token is enough to be
// connected, even past the expiry; without one the access token must not have expired yet. The row
// with 60 s left is connected but inside the refresh margin, with nothing to refresh from, so it
// yields no token, while 91 s is outside the margin and the token is used.
TEST_F(SpotifyProviderTokensTest, StartUpConnectionFollowsTheStoredTokens)
{
    struct Case {
        const char* name;
        QString access;
        QString refresh;
        // Seconds from now to the stored expiry; a negative value has already passed.
        double lifetime;
        bool connected;
        bool usable;   // ensureValidToken gives a token without a request
    };
    const Case cases[] = {
        {"refresh token, past expiry", QStringLiteral("a"), QStringLiteral("r"), -10, true, false},
        {"access valid 60 s, no refresh", QStringLiteral("a"), QString(), 60, true, false},
        {"access valid 91 s, no refresh", QStringLiteral("a"), QString(), 91, true, true},
        {"expired access, no refresh", QStringLiteral("a"), QString(), -1, false, false},
        {"nothing stored", QString(), QString(), 3600, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The secret store outlives each row: without this, a row with no refresh token would
        // still find the "r" of an earlier one.
        secrets.secrets.clear();
        // An empty string in the table means that the key is absent, not that an empty value is
        // stored.
        if (!c.access.isEmpty())
            secrets.secrets.insert(QString::fromLatin1(SpotifyTokenStore::kAccessTokenKey), c.access);
        if (!c.refresh.isEmpty())
            secrets.secrets.insert(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey), c.refresh);
        preferences->setValue(QStringLiteral("hv_spotify_expires_at"), expiryIn(c.lifetime));
        preferences->setValue(QStringLiteral("hv_spotify_client_id"), QStringLiteral("client"));
        // Built only after both stores hold this row's values, because the connection state
        // checked next comes from them.
        SpotifyLibraryProvider& spotify = makeProvider();
        EXPECT_EQ(spotify.isConnected(), c.connected);
        // With the grant refused, a refresh can't supply a token, so a value below can only be the
        // stored one.
        if (!c.usable)
            server.on(kTokenPath, FakeResponse::json("{}", 400));
        EXPECT_EQ(finish(spotify.ensureValidToken()).has_value(), c.usable);
    }
}

// Reading the secret service opens a session bus connection: nothing is read
// until the application asks, after its first frame, or a request needs it.
TEST_F(SpotifyProviderTokensTest, TheStoredLoginIsReadOnlyOnceAskedFor)
{
    secrets.secrets.insert(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey), QStringLiteral("r"));
    // Built directly here, so that nothing but this test asks for the stored login.
    provider = std::make_unique<SpotifyLibraryProvider>(SpotifyLibraryProvider::Services{
        *preferences, secrets, workspace, scheduler, scheduler, scripts, scriptWorker, &host, 0});
    // Lets work queued by the constructor run first; otherwise a read that was merely late would
    // also count as zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(secrets.reads, 0);
    // The refresh token is already in the secret store, yet the provider can't count as connected
    // before it has read it.
    EXPECT_FALSE(provider->isConnected());

    provider->loadStoredLogin();
    // The read finishes in the event loop, so the state has to be waited for rather than checked
    // straight away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->isConnected(); }, 5000));
    // A second request for the login must add no reads: the count below stays at two instead of
    // rising to four.
    provider->loadStoredLogin();
    QCoreApplication::processEvents();
    EXPECT_EQ(secrets.reads, 2);   // the access and the refresh token, once
}

// Reading the secret service loads its client libraries: at start it is
// asked only where the Spotify source is in use, or a login may be stored.
TEST_F(SpotifyProviderTokensTest, AtStartTheSecretServiceIsAskedOnlyWhereSpotifyIsInUse)
{
    struct Case {
        const char* name;
        bool sourceShown;
        const char* storedKey;   // a preference left by a login, or none
        bool asked;
    };
    // Either reason is enough: the source being shown, or a key in the preferences that a login
    // leaves behind. Only the first row has neither, so only there the secret store stays
    // untouched.
    const Case cases[] = {
        {"hidden, nothing stored", false, nullptr, false},
        {"shown, nothing stored", true, nullptr, true},
        {"hidden, a saved login's expiry", false, "hv_spotify_expires_at", true},
        {"hidden, an older version's clear token", false, SpotifyTokenStore::kRefreshTokenKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences->clear();
        // The second load at the end of each row raises the count, so every row has to start from
        // zero again.
        secrets.reads = 0;
        if (c.storedKey)
            preferences->setValue(QString::fromLatin1(c.storedKey), QStringLiteral("1"));
        provider = std::make_unique<SpotifyLibraryProvider>(SpotifyLibraryProvider::Services{
            *preferences, secrets, workspace, scheduler, scheduler, scripts, scriptWorker, &host, 0});
        provider->loadStoredLoginIfInUse(c.sourceShown);
        QCoreApplication::processEvents();
        EXPECT_EQ(secrets.reads > 0, c.asked);
        // Asked later (a labs switch, a request), it reads then.
        provider->loadStoredLoginIfInUse(true);
        // In the first row this is the first read of all: having skipped the load at start must
        // not block a later one.
        QCoreApplication::processEvents();
        EXPECT_GT(secrets.reads, 0);
    }
}

// The margin itself belongs to the refreshing side: a token with exactly that many seconds left is
// renewed, not used once more.
TEST_F(SpotifyProviderTokensTest, RefreshesAtExactlyTheMarginAndKeepsWhatTheReplyLeavesOut)
{
    SpotifyLibraryProvider& spotify = makeSignedIn(SpotifyLibraryProvider::kRefreshMarginSeconds);
    server.on(kTokenPath, FakeResponse::json(R"({"access_token":"access-2"})"));

    EXPECT_EQ(finish(spotify.ensureValidToken()), QStringLiteral("access-2"));

    // Stops the test when the count is wrong, since first() below needs a request to be there.
    ASSERT_EQ(server.requestsTo(kTokenPath).size(), 1);
    // The grant's body is form encoded, so it can be taken apart like a URL query.
    const QUrlQuery form(QString::fromUtf8(server.requestsTo(kTokenPath).first().body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("refresh_token")), QStringLiteral("refresh-1"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("client_id")), QStringLiteral("client-1"));
    // No refresh_token in the reply: the old one stays; no expires_in: one hour.
    EXPECT_EQ(secrets.secrets.value(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey)), QStringLiteral("refresh-1"));
    // The exact comparison of doubles works because the test's clock stands still between the
    // grant and this check.
    EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_expires_at")).toDouble(), expiryIn(3600));

    // Valid for an hour now: reused without a request.
    EXPECT_EQ(finish(spotify.ensureValidToken()), QStringLiteral("access-2"));
    // Still the one request from above, so the second call was answered from the stored token.
    EXPECT_EQ(server.requestsTo(kTokenPath).size(), 1);
}

// A lifetime outside the bounds is moved to the nearer one, a value that is no JSON number counts
// as 3600, and one within the bounds is kept. So 1e30 gives the maximum, the quoted "600" gives
// 3600 and the bare 600 gives 600. Values like 1e30 fit no 64-bit integer, so they have to be
// bounded before any conversion to one.
TEST_F(SpotifyProviderTokensTest, TokenLifetimesStayWithinADay)
{
    struct Case {
        // Raw JSON text pasted into the reply, which lets one row send a string and another a
        // number.
        const char* expiresIn;
        double lifetime;
    };
    const Case cases[] = {
        {"1e300", SpotifyTokenReply::kMaxLifetimeSeconds},
        {"1e30", SpotifyTokenReply::kMaxLifetimeSeconds},
        {"-1e300", SpotifyTokenReply::kMinLifetimeSeconds},
        {"\"600\"", 3600},
        {"600", 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiresIn);
        // Ten seconds is inside the refresh margin, so the next call has to ask for a new token.
        SpotifyLibraryProvider& spotify = makeSignedIn(10);
        server.on(kTokenPath, FakeResponse::json(QByteArray(R"({"access_token":"access-2","expires_in":)") + c.expiresIn + "}"));
        EXPECT_EQ(finish(spotify.ensureValidToken()), QStringLiteral("access-2"));
        EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_expires_at")).toDouble(), expiryIn(c.lifetime));
    }
    // A far expiry is used without asking again.
    SpotifyLibraryProvider& spotify = makeSignedIn(10);
    server.on(kTokenPath, FakeResponse::json(R"({"access_token":"access-3","expires_in":1e300})"));
    // The grants of the loop above are still on record, so only the growth from here on counts.
    const qsizetype grants = server.requestsTo(kTokenPath).size();
    EXPECT_EQ(finish(spotify.ensureValidToken()), QStringLiteral("access-3"));
    EXPECT_EQ(finish(spotify.ensureValidToken()), QStringLiteral("access-3"));
    // Two calls, one grant: the bounded expiry lies far enough ahead for the second call to reuse
    // the token.
    EXPECT_EQ(server.requestsTo(kTokenPath).size(), grants + 1);
}

// Taken at its word, a lifetime of zero would leave each new token inside the refresh margin, and
// every request would bring another grant. Raising it to the minimum, which has to be longer than
// the margin, gives the token a short time of use.
TEST_F(SpotifyProviderTokensTest, ALifetimeOfZeroOrLessIsAShortOneNotARefreshStorm)
{
    for (const char* expiresIn : {"0", "-1"}) {
        SCOPED_TRACE(expiresIn);
        SpotifyLibraryProvider& spotify = makeSignedIn(10);
        int grants = 0;
        // The handler refers to this turn's counter and text, so it must not be called after the
        // turn has ended.
        server.on(kTokenPath, [&](const RecordedRequest&) {
            ++grants;
            return FakeResponse::json(QByteArray(R"({"access_token":"access-2","expires_in":)") + expiresIn + "}");
        });
        server.on(QStringLiteral("/v1/me"), FakeResponse::json(R"({"id":"me"})"));
        // Only the first of the three calls finds the old token due; the other two have to use
        // access-2.
        for (int call = 0; call < 3; ++call)
            finish(spotify.fetchProfile());
        EXPECT_EQ(grants, 1);
        EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me")).last().headers.value("authorization"), "Bearer access-2");
        EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_expires_at")).toDouble(),
                  expiryIn(SpotifyTokenReply::kMinLifetimeSeconds));
        // Once that short time is nearly over, the next call refreshes.
        scheduler.advance(int((SpotifyTokenReply::kMinLifetimeSeconds - SpotifyLibraryProvider::kRefreshMarginSeconds) * 1000));
        // The clock moved by the minimum less the margin, so exactly the margin is left, and a
        // token at the margin is already due.
        finish(spotify.fetchProfile());
        EXPECT_EQ(grants, 2);
    }
}

// What a token endpoint hands out goes into every request's Authorization
// header: a reply whose tokens could end that header, or that names another
// kind of token, is a failed grant, and nothing of it is sent anywhere.
TEST_F(SpotifyProviderTokensTest, TokenRepliesThatCouldNotGoIntoAHeaderAreFailedGrants)
{
    struct Case {
        const char* name;
        QJsonObject reply;
        // Decides two checks: whether a token comes back, and whether the profile request that
        // follows is sent at all.
        bool granted;
    };
    // The length bound is inclusive: kMaxTokenLength characters pass and one more fails, for the
    // access token as for the refresh token. A reply stands or falls as a whole, so a good access
    // token beside a bad refresh token is still refused.
    const Case cases[] = {
        {"line breaks", {{"access_token", QStringLiteral("x\r\nX-Smuggled: 1\r\n\r\nDELETE /v1/me/smuggled HTTP/1.1")}}, false},
        {"a space", {{"access_token", "ab cd"}}, false},
        {"a tab", {{"access_token", "ab\tcd"}}, false},
        {"beyond ASCII", {{"access_token", QStringLiteral("abc\u00e9")}}, false},
        {"empty", {{"access_token", ""}}, false},
        {"another token type", {{"access_token", "good"}, {"token_type", "mac"}}, false},
        {"a token type that is no text", {{"access_token", "good"}, {"token_type", 1}}, false},
        {"a refresh token with a line break", {{"access_token", "good"}, {"refresh_token", "r\nX: y"}}, false},
        // Real tokens are a few hundred bytes: one of 100 KB would go into every request.
        {"a 100 KB access token", {{"access_token", QString(100 * 1024, u'a')}}, false},
        {"an access token one byte over the bound",
         {{"access_token", QString(SpotifyWebClient::kMaxTokenLength + 1, u'a')}}, false},
        {"a 100 KB refresh token", {{"access_token", "good"}, {"refresh_token", QString(100 * 1024, u'r')}}, false},
        {"tokens at the bound",
         {{"access_token", QString(SpotifyWebClient::kMaxTokenLength, u'a')},
          {"refresh_token", QString(SpotifyWebClient::kMaxTokenLength, u'r')}}, true},
        {"bearer in any case", {{"access_token", "good"}, {"token_type", "bEaReR"}}, true},
        {"bearer", {{"access_token", "good"}, {"token_type", "Bearer"}, {"refresh_token", "r-2"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lifetime of 10 s forces a grant in each row; with a longer one access-1 would be
        // used and the reply never looked at.
        SpotifyLibraryProvider& spotify = makeSignedIn(10);
        server.on(kTokenPath, FakeResponse::json(json(c.reply)));
        server.on(QStringLiteral("/v1/me"), FakeResponse::json(R"({"id":"me"})"));
        // Profile requests of earlier rows stay on record, so each row compares against its own
        // starting count.
        const qsizetype profileReads = server.requestsTo(QStringLiteral("/v1/me")).size();

        EXPECT_EQ(finish(spotify.ensureValidToken()).has_value(), c.granted);
        // After a failed grant this call has no usable token and must give up before sending;
        // falling back on access-1 would show as one more request.
        finish(spotify.fetchProfile());
        EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me")).size() - profileReads, c.granted ? 1 : 0);
        // Line breaks passed on as they are would end the header early, and the server would read
        // the rest as a second request, to this path.
        EXPECT_TRUE(server.requestsTo(QStringLiteral("/v1/me/smuggled")).isEmpty());
        // Neither token may be replaced after a refusal, not even the one that was fine in itself;
        // the old refresh token is still needed for the next attempt.
        if (!c.granted) {
            EXPECT_EQ(secrets.secrets.value(QString::fromLatin1(SpotifyTokenStore::kAccessTokenKey)), QStringLiteral("access-1"));
            EXPECT_EQ(secrets.secrets.value(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey)), QStringLiteral("refresh-1"));
        }
    }
}

// The stored expiry is an hour away, so only the characters of the token can be the cause of the
// refresh.
TEST_F(SpotifyProviderTokensTest, AStoredTokenThatCouldNotGoIntoAHeaderIsRefreshedNotSent)
{
    secrets.secrets.insert(QString::fromLatin1(SpotifyTokenStore::kAccessTokenKey), QStringLiteral("bad\r\nX-Smuggled: 1"));
    secrets.secrets.insert(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey), QStringLiteral("refresh-1"));
    preferences->setValue(QStringLiteral("hv_spotify_expires_at"), expiryIn(3600));
    preferences->setValue(QStringLiteral("hv_spotify_client_id"), QStringLiteral("client-1"));
    SpotifyLibraryProvider& spotify = makeProvider();
    server.on(kTokenPath, FakeResponse::json(R"({"access_token":"access-2"})"));
    EXPECT_EQ(finish(spotify.ensureValidToken()), QStringLiteral("access-2"));

    // And the web client itself never puts such a token into a header.
    const HttpResponse refused = finish(SpotifyWebClient::api(QByteArrayLiteral("GET"), SpotifyWebClient::apiUrl(QStringLiteral("/v1/me")),
                                                             QStringLiteral("a\nb"), {}));
    // No answer means that the call ended without a reply from the server.
    EXPECT_FALSE(refused.answered());
    // Nothing earlier in this test asks for this path, so the empty record shows that the refusal
    // comes before sending.
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/v1/me")).isEmpty());
}

// A plain comparison with the clock would find 1e300 far in the future and keep access-1 for good.
// Such an expiry is treated as past instead, so a refresh puts a usable one in its place. This
// differs from a huge lifetime in a reply, which is bounded and then used.
TEST_F(SpotifyProviderTokensTest, AStoredExpiryBeyondAnyDateCountsAsExpired)
{
    for (const double stored : {1e300, 1e30}) {
        SCOPED_TRACE(stored);
        // The first turn's grant left access-2 behind; with access-1 back in place, the result
        // tells a refreshed token from a reused one.
        secrets.secrets.insert(QString::fromLatin1(SpotifyTokenStore::kAccessTokenKey), QStringLiteral("access-1"));
        secrets.secrets.insert(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey), QStringLiteral("refresh-1"));
        preferences->setValue(QStringLiteral("hv_spotify_client_id"), QStringLiteral("client-1"));
        preferences->setValue(QStringLiteral("hv_spotify_expires_at"), stored);
        SpotifyLibraryProvider& spotify = makeProvider();
        server.on(kTokenPath, FakeResponse::json(R"({"access_token":"access-2"})"));
        EXPECT_EQ(finish(spotify.ensureValidToken()), QStringLiteral("access-2"));
    }
}

// A refused grant only means no token for this call. The login stays, since being connected rests
// on the refresh token, which is kept, and ensureValidToken by itself reports no error; the
// requests that depend on it do that.
TEST_F(SpotifyProviderTokensTest, AFailedRefreshGivesNoneAndKeepsTheTokens)
{
    SpotifyLibraryProvider& spotify = makeSignedIn(10);
    server.on(kTokenPath, FakeResponse::json(R"({"error":"invalid_grant"})", 400));

    EXPECT_EQ(finish(spotify.ensureValidToken()), std::nullopt);
    EXPECT_TRUE(spotify.isConnected());
    EXPECT_EQ(secrets.secrets.value(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey)), QStringLiteral("refresh-1"));
    EXPECT_EQ(spotify.lastError(), std::nullopt);
}

// A caller that arrives while a grant is under way waits for its result. Were each to send its
// own, the second would present a refresh token already used up and get the 400.
TEST_F(SpotifyProviderTokensTest, ConcurrentCallersShareOneRefreshGrant)
{
    SpotifyLibraryProvider& spotify = makeSignedIn(10);
    int grants = 0;
    server.on(kTokenPath, [&](const RecordedRequest&) {
        ++grants;
        // A rotating refresh token: a second grant with the old one fails.
        return grants == 1 ? FakeResponse::json(R"({"access_token":"access-2","refresh_token":"refresh-2","expires_in":600})")
                           : FakeResponse::json(R"({"error":"invalid_grant"})", 400);
    });

    // All three are started before any is finished. Finishing the first one here would let the
    // others simply reuse the new token, and nothing would be shared.
    auto first = spotify.ensureValidToken();
    auto second = spotify.ensureValidToken();
    auto third = spotify.ensureValidToken();
    EXPECT_EQ(finish(std::move(first)), QStringLiteral("access-2"));
    EXPECT_EQ(finish(std::move(second)), QStringLiteral("access-2"));
    EXPECT_EQ(finish(std::move(third)), QStringLiteral("access-2"));
    EXPECT_EQ(grants, 1);
    // The rotated token has to replace the old one, which the server no longer accepts.
    EXPECT_EQ(secrets.secrets.value(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey)), QStringLiteral("refresh-2"));
    EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_expires_at")).toDouble(), expiryIn(600));
}

// Two values are kept side by side: clientId() returns the text exactly as set, while the
// preferences get it without the surrounding white space, so "  abc\n" is stored as "abc".
TEST_F(SpotifyProviderTokensTest, ClientIdIsStoredTrimmedWhileTheFieldKeepsWhatWasTyped)
{
    SpotifyLibraryProvider& spotify = makeProvider();
    spotify.setClientId(QStringLiteral("  abc\n"));
    EXPECT_EQ(spotify.clientId(), QStringLiteral("  abc\n"));
    EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_client_id")).toString(), QStringLiteral("abc"));
}

TEST_F(SpotifyProviderTokensTest, ProfileFillsTheAccountAndAnErrorBodyChangesNothing)
{
    SpotifyLibraryProvider& spotify = makeSignedIn(3600, QString());
    server.on(QStringLiteral("/v1/me"), FakeResponse::json(R"({"error":{"status":500}})", 500));
    finish(spotify.fetchProfile());
    // The error body is well-formed JSON, so parsing it succeeds; it must still not be taken for a
    // profile.
    EXPECT_TRUE(spotify.userId().isEmpty());
    EXPECT_TRUE(spotify.displayName().isEmpty());

    server.on(QStringLiteral("/v1/me"), FakeResponse::json(R"({"id":"u1","display_name":"Ada"})"));
    finish(spotify.fetchProfile());
    EXPECT_EQ(spotify.userId(), QStringLiteral("u1"));
    EXPECT_EQ(spotify.displayName(), QStringLiteral("Ada"));
    // The failed request is on record as well, so the last one is the one that belongs to the good
    // reply.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me")).last().headers.value("authorization"), "Bearer access-1");
    // The name is also written to the preferences, where disconnect has to remove it again.
    EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_display_name")).toString(), QStringLiteral("Ada"));
}

// What belongs to the login goes: both tokens, the expiry and the display name. The client id and
// the user id stay, and so does the last error, so that a sign-out caused by a failure can still
// be explained afterwards.
TEST_F(SpotifyProviderTokensTest, DisconnectSignsOutButKeepsTheIdsAndTheLastError)
{
    SpotifyLibraryProvider& spotify = makeSignedIn();
    preferences->setValue(QStringLiteral("hv_spotify_display_name"), QStringLiteral("Ada"));
    finish(spotify.fetchTracks(QStringLiteral("p1"), {}));   // fails: leaves an HTTP message
    // Without an error at this point, the comparison after the disconnect would only match two
    // empty values.
    ASSERT_TRUE(spotify.lastError().has_value());
    const std::optional<QString> error = spotify.lastError();

    spotify.disconnect();
    EXPECT_FALSE(spotify.isConnected());
    EXPECT_EQ(spotify.lastError(), error);
    EXPECT_TRUE(secrets.secrets.isEmpty());
    EXPECT_FALSE(preferences->contains(QStringLiteral("hv_spotify_expires_at")));
    EXPECT_FALSE(preferences->contains(QStringLiteral("hv_spotify_display_name")));
    EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_client_id")).toString(), QStringLiteral("client-1"));
    EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_user_id")).toString(), QStringLiteral("me"));
    // With the refresh token gone there is nothing to send in a grant, so the call ends with none.
    EXPECT_EQ(finish(spotify.ensureValidToken()), std::nullopt);
}

// A bare & or = would be read as a separator and a bare + as a space, so these become %26, %3D and
// %2B; the slash and the space are encoded too. The characters in the second value can't be
// mistaken for a separator and stay as they are.
TEST(SpotifyWebClientTest, FormValuesEncodeTheCharactersThatWouldSplitPairs)
{
    const QByteArray body = SpotifyWebClient::formBody(
        {{QStringLiteral("code"), QStringLiteral("a+b&c=d/e f")}, {QStringLiteral("x"), QStringLiteral("!$'()*,;:@?~")}});
    EXPECT_EQ(body, QByteArrayLiteral("code=a%2Bb%26c%3Dd%2Fe%20f&x=!$'()*,;:@?~"));
}

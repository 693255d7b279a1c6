/*
 * Plays the browser's part of a Spotify login against the provider's local callback listener, with
 * a fake web server for the token and profile requests. A login runs from authorize, which opens
 * the service's page and starts listening, through a callback with the matching state, to the code
 * exchange and the profile read. The tests break this path at different points and check the state
 * and message that remain. Timeouts run on a scheduler the tests move by hand. The last tests use
 * the listener alone, under many idle connections or with hardly any file descriptors left.
 */
#include "spotify_provider_fixture.h"

#include "sources/spotify/spotify_callback_listener.h"
#include "sources/spotify/spotify_pkce.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace halvane;
using namespace halvane::test;

namespace {


// Decodes the value fully, so that an encoded redirect address compares equal to the plain one.
QString queryValue(const QUrl& url, const char* key)
{
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

} // namespace

// Adds to the provider fixture the steps of a login as the browser and the service take part in
// them.
class SpotifyLoginTest : public SpotifyProviderFixture {
protected:
    // Starts a login with a client id; returns the state the browser must send back.
    QString startLogin(std::function<void()> onConnected = {})
    {
        // A provider that already exists is used again, so a test can log in repeatedly or set one
        // up itself first.
        SpotifyLibraryProvider& spotify = provider ? *provider : makeProvider();
        // The spaces around the id must be trimmed away: client-1 is what is expected in the
        // preferences and in the address.
        spotify.setClientId(QStringLiteral(" client-1 "));
        spotify.authorize(std::move(onConnected));
        EXPECT_TRUE(spotify.isAuthorizing());
        // A fatal ASSERT cannot stand in a function that returns a value, so the next line guards
        // against the empty list once more.
        EXPECT_FALSE(workspace.opened.isEmpty());
        return workspace.opened.isEmpty() ? QString() : queryValue(workspace.opened.last(), "state");
    }

    // Works only while the listener runs, as the port is 0 afterwards. The caller puts the state
    // into the query itself, which lets a test send a wrong one or none.
    QByteArray callback(const QString& query) { return browserRequest(port(), getRequest(QStringLiteral("/callback?") + query)); }
    quint16 port() const { return provider->listeningPort(); }

    // Call this before sending the callback, since an accepted callback starts the exchange that
    // needs these replies.
    void answerTokenAndProfile()
    {
        server.on(kTokenPath, FakeResponse::json(R"({"access_token":"at","refresh_token":"rt","expires_in":3600})"));
        server.on(QStringLiteral("/v1/me"), FakeResponse::json(R"({"id":"u1","display_name":"Ada"})"));
    }
};

TEST_F(SpotifyLoginTest, AFullLoginExchangesThisLoginsVerifierAndReadsTheProfile)
{
    answerTokenAndProfile();
    int connected = 0;
    const QString state = startLogin([&] { ++connected; });
    SpotifyLibraryProvider& spotify = *provider;
    EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_client_id")).toString(), QStringLiteral("client-1"));

    // The authorize address: base, path and the query in its fixed order.
    const QUrl authorize = workspace.opened.last();
    EXPECT_EQ(authorize.toString(QUrl::RemoveQuery), server.baseUrl() + QStringLiteral("/authorize"));
    QStringList keys;
    for (const auto& item : QUrlQuery(authorize).queryItems())
        keys.append(item.first);
    EXPECT_EQ(keys, (QStringList{"client_id", "response_type", "redirect_uri", "code_challenge_method", "code_challenge",
                                 "scope", "state"}));
    EXPECT_EQ(queryValue(authorize, "client_id"), QStringLiteral("client-1"));
    EXPECT_EQ(queryValue(authorize, "redirect_uri"), spotify.redirectUri());
    EXPECT_EQ(spotify.redirectUri(), QStringLiteral("http://127.0.0.1:%1/callback").arg(port()));
    // Checked in encoded form, where the spaces between the scopes must be written as %20 and not
    // as plus signs.
    EXPECT_TRUE(authorize.toEncoded().contains("scope=user-library-read%20playlist-read-private%20"));
    EXPECT_EQ(state.size(), 22);
    const QString challenge = queryValue(authorize, "code_challenge");
    // The challenge is a SHA-256 hash: 32 bytes, which base64url without padding writes as 43
    // characters.
    EXPECT_EQ(challenge.size(), 43);

    const QByteArray answer = callback(QStringLiteral("code=the-code&state=") + state);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(answer.contains("Spotify 授权成功！"));
    // The body begins after the blank line, whose two line breaks take 4 bytes. The declared
    // length must be counted in bytes, as the page holds Chinese text with more bytes than
    // characters.
    const qsizetype bodyStart = answer.indexOf("\r\n\r\n") + 4;
    EXPECT_TRUE(answer.contains(QByteArray("Content-Length: " + QByteArray::number(answer.size() - bodyStart) + "\r\n")));

    // The browser gets its page before the exchange is over, so the end of the login has to be
    // waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected == 1; }, 5000));
    EXPECT_FALSE(spotify.isAuthorizing());
    EXPECT_TRUE(spotify.isConnected());
    EXPECT_EQ(spotify.displayName(), QStringLiteral("Ada"));
    EXPECT_EQ(spotify.lastError(), std::nullopt);
    EXPECT_EQ(secrets.secrets.value(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey)), QStringLiteral("rt"));

    const QUrlQuery form(QString::fromUtf8(server.requestsTo(kTokenPath).first().body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("code")), QStringLiteral("the-code"));
    // OAuth wants the same redirect address in the exchange as in the authorize step, so it is
    // compared with the provider's own.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), spotify.redirectUri());
    const QString verifier = form.queryItemValue(QStringLiteral("code_verifier"));
    EXPECT_EQ(verifier.size(), 86);
    // Ties both ends of the login together: the verifier sent now must hash to the challenge sent
    // at the start, or the service would refuse the code.
    EXPECT_EQ(SpotifyPkce::challengeFor(verifier), challenge);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me")).first().headers.value("authorization"), "Bearer at");
    EXPECT_EQ(port(), 0);   // the listener is gone
}

TEST(SpotifyPkceTest, ChallengeMatchesTheStandardsExample)
{
    EXPECT_EQ(SpotifyPkce::challengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // Each login needs a verifier of its own, so two calls must not give the same one.
    EXPECT_NE(SpotifyPkce::makeVerifier(), SpotifyPkce::makeVerifier());
}

// Requests that must not end the wait: each gets its answer and the login
// stays open, so the real callback afterwards still completes it.
TEST_F(SpotifyLoginTest, ListenerRefusesWhatIsNotThisLoginsCallback)
{
    answerTokenAndProfile();
    const QString state = startLogin();
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray answerStart;   // empty: the connection is dropped
    };
    // Another path or method gets a 404. The right path without this login's state, or with
    // neither code nor error, gets a 200 page saying that the login is not finished. A request
    // that is too large or not UTF-8 gets no answer at all.
    const Case cases[] = {
        {"other path", getRequest(QStringLiteral("/favicon.ico")), "HTTP/1.1 404"},
        {"root with a code", getRequest(QStringLiteral("/?code=c&state=") + state), "HTTP/1.1 404"},
        {"one field", "GET\r\n\r\n", "HTTP/1.1 404"},
        {"other method", QByteArray("POST /callback?code=c&state=" + state.toUtf8() + " HTTP/1.1\r\n\r\n"), "HTTP/1.1 404"},
        {"wrong state", getRequest(QStringLiteral("/callback?code=c&state=forged")), "HTTP/1.1 200"},
        {"missing state", getRequest(QStringLiteral("/callback?code=c")), "HTTP/1.1 200"},
        {"no code or error", getRequest(QStringLiteral("/callback?state=") + state), "HTTP/1.1 200"},
        {"huge request", QByteArray("GET /callback?state=" + QByteArray(20000, 'x')), ""},
        {"not UTF-8", "GET /callback?code=\xff\xfe HTTP/1.1\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray answer = browserRequest(port(), c.request);
        // An empty expectation needs its own check, since startsWith is true of every answer when
        // it is given an empty text.
        EXPECT_TRUE(c.answerStart.isEmpty() ? answer.isEmpty() : answer.startsWith(c.answerStart)) << answer.left(40).constData();
        if (c.answerStart == "HTTP/1.1 200") {
            EXPECT_TRUE(answer.contains("授权未完成"));
        }
        // Checked after each case, so a request that wrongly ends the login is reported under its
        // own name and not under a later one.
        EXPECT_TRUE(provider->isAuthorizing());
        EXPECT_EQ(provider->lastError(), std::nullopt);
    }
    // None of the codes sent so far was exchanged, not even those that came with the right state
    // but on a wrong path or by another method.
    EXPECT_TRUE(server.requestsTo(kTokenPath).isEmpty());

    EXPECT_TRUE(callback(QStringLiteral("code=real&state=") + state).contains("Spotify 授权成功！"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->isConnected(); }, 5000));
    EXPECT_EQ(server.requestsTo(kTokenPath).size(), 1);
}

TEST_F(SpotifyLoginTest, TheFirstMatchingCallbackStopsTheListenerBeforeItAnswers)
{
    // The token request gets no answer, so the login stays in its exchange and the checks below
    // see it midway.
    server.on(kTokenPath, FakeResponse::silence());
    const QString state = startLogin();
    // Kept now, because port() gives 0 once the listener has stopped.
    const quint16 listened = port();
    // A connection opened during the wait but sent only afterwards.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, listened);
    ASSERT_TRUE(late.waitForConnected(3000));

    EXPECT_TRUE(callback(QStringLiteral("code=c&state=") + state).contains("Spotify 授权成功！"));
    // This request carries the right state, so a listener that still read it would take it as a
    // refusal and end the login being exchanged.
    late.write(getRequest(QStringLiteral("/callback?error=access_denied&state=") + state));
    EXPECT_TRUE(QTest::qWaitFor([&] { return late.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(late.readAll().isEmpty());
    EXPECT_TRUE(browserRequest(listened, getRequest(QStringLiteral("/callback?error=x&state=") + state)).isEmpty());
    EXPECT_TRUE(provider->isAuthorizing());   // still exchanging the first code
    EXPECT_EQ(provider->lastError(), std::nullopt);
}

TEST_F(SpotifyLoginTest, AnErrorCallbackEndsTheLoginWithItsEscapedText)
{
    const QString state = startLogin();
    // The encoded text decodes to a script tag. The page must escape it, so that the browser shows
    // the tag instead of running it, while lastError keeps the decoded text.
    const QByteArray answer = callback(QStringLiteral("error=%3Cscript%3E&state=") + state);
    EXPECT_TRUE(answer.contains("错误：&lt;script&gt;"));
    EXPECT_FALSE(answer.contains("<script>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !provider->isAuthorizing(); }, 3000));
    EXPECT_EQ(provider->lastError(), QStringLiteral("Spotify 授权已取消（<script>）"));
    // An error callback carries no code, so there is nothing to exchange.
    EXPECT_TRUE(server.requestsTo(kTokenPath).isEmpty());
}

TEST_F(SpotifyLoginTest, ALoginCannotGetStuck)
{
    // Five minutes without a callback: ends like a cancelled login.
    startLogin();
    const quint16 first = port();
    scheduler.advance(SpotifyLibraryProvider::kLoginTimeLimitMs);
    EXPECT_FALSE(provider->isAuthorizing());
    EXPECT_EQ(provider->lastError(), QStringLiteral("Spotify 授权已取消（timeout）"));
    EXPECT_TRUE(browserRequest(first, getRequest(QStringLiteral("/callback"))).isEmpty());

    // Disconnecting during the wait ends it too, and a new login can start.
    startLogin();
    const quint16 second = port();
    provider->disconnect();
    EXPECT_FALSE(provider->isAuthorizing());
    EXPECT_EQ(port(), 0);
    EXPECT_TRUE(browserRequest(second, getRequest(QStringLiteral("/callback"))).isEmpty());
    startLogin();
    // The port is open again, which shows that the disconnect left nothing behind that blocks
    // another login.
    EXPECT_NE(port(), 0);

    // Cancelling drops an exchange under way.
    server.on(kTokenPath, FakeResponse::silence());
    const QString state = queryValue(workspace.opened.last(), "state");
    callback(QStringLiteral("code=c&state=") + state);
    // Waits until the token request has arrived, so that the cancel falls into the exchange and
    // not before it.
    ASSERT_TRUE(server.waitForRequests(1));
    provider->cancelAuthorization();
    EXPECT_FALSE(provider->isAuthorizing());
    EXPECT_FALSE(provider->isConnected());
}

TEST_F(SpotifyLoginTest, AQuietConnectionIsDroppedAfterTheReadLimit)
{
    startLogin();
    // The login's own time limit is already pending, so the connection's timer is recognised by
    // the count rising above this number.
    const int timers = scheduler.pendingCount();
    QTcpSocket quiet;
    quiet.connectToHost(QHostAddress::LocalHost, port());
    ASSERT_TRUE(quiet.waitForConnected(3000));
    // The listener takes it in and gives it its read limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > timers; }, 5000));
    // Moves time just far enough for the connection's limit. The login's own limit is longer, so
    // the login must still be open afterwards.
    scheduler.advance(SpotifyCallbackListener::kReadLimitMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return quiet.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(provider->isAuthorizing());
}

TEST_F(SpotifyLoginTest, FailuresBeforeAndAfterTheCallbackLeaveAClearMessage)
{
    SpotifyLibraryProvider& spotify = makeProvider();
    // An id of spaces alone counts as no id: no page is opened and no login starts.
    spotify.setClientId(QStringLiteral("   "));
    spotify.authorize();
    EXPECT_EQ(spotify.lastError(), QStringLiteral("请先粘贴你的 Spotify Client ID"));
    EXPECT_FALSE(spotify.isAuthorizing());
    EXPECT_TRUE(workspace.opened.isEmpty());

    // A token endpoint that refuses: the first 120 characters of its answer.
    server.on(kTokenPath, FakeResponse::json(QByteArray(300, 'e'), 400));
    // The same provider goes on with a proper id, so the message about the missing id must give
    // way to the one from the exchange.
    QString state = startLogin();
    callback(QStringLiteral("code=c&state=") + state);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spotify.isAuthorizing(); }, 5000));
    EXPECT_EQ(spotify.lastError(), QStringLiteral("获取 Spotify Token 失败：") + QString(120, u'e'));
    EXPECT_FALSE(spotify.isConnected());
}

TEST_F(SpotifyLoginTest, ACodeExchangeGivingATokenThatCouldNotGoIntoAHeaderFailsTheLogin)
{
    // The line break inside the access token would start a second header line in a request that
    // carries it, so the answer is refused as a whole: the refresh token beside it is not stored
    // either, and the profile is not read.
    server.on(kTokenPath, FakeResponse::json(json({{"access_token", "at\r\nX-Smuggled: 1"}, {"refresh_token", "rt"}})));
    server.on(QStringLiteral("/v1/me"), FakeResponse::json(R"({"id":"u1"})"));
    const QString state = startLogin();
    callback(QStringLiteral("code=c&state=") + state);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !provider->isAuthorizing(); }, 5000));
    EXPECT_FALSE(provider->isConnected());
    EXPECT_EQ(provider->lastError(), QStringLiteral("获取 Spotify Token 失败：返回的令牌无效"));   // the secret not shown
    EXPECT_TRUE(secrets.secrets.isEmpty());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/v1/me")).isEmpty());
}

TEST_F(SpotifyLoginTest, APortInUseEndsTheLoginButStillOpensThePage)
{
    // Holds a port the system picked, which the provider is then told to use for its listener.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    // Built here rather than by makeProvider, so that it gets the occupied port.
    provider = std::make_unique<SpotifyLibraryProvider>(SpotifyLibraryProvider::Services{
        *preferences, secrets, workspace, scheduler, scheduler, scripts, scriptWorker, &host, occupant.serverPort()});
    provider->setClientId(QStringLiteral("client"));
    provider->authorize();
    EXPECT_FALSE(provider->isAuthorizing());
    ASSERT_TRUE(provider->lastError().has_value());
    EXPECT_TRUE(provider->lastError()->startsWith(QStringLiteral("无法监听本地 %1 端口：").arg(occupant.serverPort())));
    EXPECT_EQ(workspace.opened.size(), 1);
}

namespace {

// Uses up every file descriptor this process may open, by lowering its soft
// limit to what is open now and filling the rest; the destructor gives all back.
class DescriptorExhaustion {
public:
    DescriptorExhaustion()
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        int highest = 0;
        // System is needed besides Files, because open descriptors also stand for sockets, pipes
        // and devices.
        for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
            highest = qMax(highest, name.toInt());
        const int original = ::open("/dev/null", O_RDONLY);
        m_fillers.push_back(original);
        rlimit low = m_saved;
        // The limit bounds the descriptor numbers and not their count, so it is set from the
        // highest number in use. With 20 as the highest the limit becomes 28, and numbers up to 27
        // can still be handed out.
        low.rlim_cur = rlim_t(qMax(highest, original)) + 8;
        setrlimit(RLIMIT_NOFILE, &low);
        // dup takes the lowest free number, so gaps below the highest one are filled as well; it
        // returns -1 when none is left, which ends the loop.
        for (int fd = dup(original); fd >= 0; fd = dup(original))
            m_fillers.push_back(fd);
    }
    // Runs at the end of the scope even when an ASSERT leaves the test early, so the tests after
    // it have their descriptors back.
    ~DescriptorExhaustion()
    {
        for (int fd : m_fillers)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    rlimit m_saved{};
    std::vector<int> m_fillers;
};

} // namespace

// Runs the listener on its own, without a provider. The tests send it raw requests with a fixed
// state and see from the spy what it accepted.
class SpotifyCallbackListenerTest : public ::testing::Test {
protected:
    SpotifyCallbackListenerTest()
    {
        // Port 0 lets the system pick a free one, which listener.port() then names.
        EXPECT_TRUE(listener.listen(0, QStringLiteral("the-state")));
    }

    QByteArray realCallback()
    {
        return browserRequest(listener.port(), getRequest(QStringLiteral("/callback?code=c&state=the-state")));
    }

    // The order of these members matters: the listener uses the scheduler and the spy watches the
    // listener, so each is built after what it needs and destroyed before it.
    ManualScheduler scheduler;
    SpotifyCallbackListener listener{scheduler};
    QSignalSpy accepted{&listener, &SpotifyCallbackListener::callbackAccepted};
};

TEST_F(SpotifyCallbackListenerTest, AcceptingResumesAfterRunningOutOfFileDescriptors)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers test memory through a pipe of their own: with no
    // descriptor left they take every virtual call for a bad object.
    GTEST_SKIP() << "needs file descriptors the sanitizers' checks use";
#endif
    // The listener's server is found as its child object, which lets the test see the failed
    // accept from outside.
    auto* tcp = listener.findChild<QTcpServer*>();
    ASSERT_NE(tcp, nullptr);
    QSignalSpy acceptErrors(tcp, &QTcpServer::acceptError);
    QTcpSocket early;
    {
        // The connection waits in the backlog while no descriptor is left to accept it.
        early.connectToHost(QHostAddress::LocalHost, listener.port());
        // The kernel completes the connection without an accept by the listener. The client must
        // be connected before the descriptors run out, as its own socket needs one too.
        ASSERT_TRUE(early.waitForConnected(3000));
        DescriptorExhaustion exhaustion;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !acceptErrors.isEmpty(); }, 5000));
    }

    // The descriptors are free again by now; moving the scheduler on by the retry delay lets the
    // listener accept once more.
    scheduler.advance(SpotifyCallbackListener::kAcceptRetryMs);
    EXPECT_TRUE(realCallback().startsWith("HTTP/1.1 200 OK\r\n"));
    ASSERT_EQ(accepted.size(), 1);
    EXPECT_EQ(accepted.first().first().value<std::optional<QString>>(), QStringLiteral("c"));
}

TEST_F(SpotifyCallbackListenerTest, IdleConnectionsPastTheCapPushOutTheOldestAndTheCallbackGetsThrough)
{
    constexpr int kExtra = 3;
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < SpotifyCallbackListener::kMaxConnections + kExtra; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, listener.port());
        ASSERT_TRUE(idle.back()->waitForConnected(3000));
        // Taken in, in this order: each waiting one has its read limit.
        const int waiting = std::min(i + 1, SpotifyCallbackListener::kMaxConnections);
        // Past the cap the count stands still: each newcomer brings a timer, and the connection it
        // pushes out takes its own away.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == waiting; }, 5000)) << i;
    }
    const auto closed = [&](int index) { return idle[size_t(index)]->state() == QAbstractSocket::UnconnectedState; };
    // Three connections came in beyond the cap, so the three oldest, at indexes 0 to 2, must be
    // closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed(0) && closed(1) && closed(2); }, 3000));
    // Gives a wrong closing of the next oldest time to show before it is checked as still open.
    QTest::qWait(20);
    EXPECT_FALSE(closed(kExtra));
    EXPECT_FALSE(closed(SpotifyCallbackListener::kMaxConnections + kExtra - 1));

    // The cap is still reached here, so the callback's own connection has to push out one more
    // idle one to get in.
    EXPECT_TRUE(realCallback().startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(accepted.size(), 1);
}

namespace {

// The socket calls expect port and address in network byte order, hence the conversions.
sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A process that opens connections to 127.0.0.1:`port` one after the other
// and leaves them idle (at most `held` at once, the oldest closed first),
// until it is killed. Raw calls only: it is a fork of a threaded program.
pid_t startIdleConnectionStream(quint16 port, int held)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    const sockaddr_in address = loopback(port);
    std::vector<int> open(size_t(held), -1);
    // The slots form a ring. When next comes round again it points at the oldest connection, which
    // is closed before its slot is reused. The loop has no end of its own, so the caller must kill
    // the process.
    for (size_t next = 0;; next = (next + 1) % open.size()) {
        if (open[next] >= 0)
            ::close(open[next]);
        open[next] = socket(AF_INET, SOCK_STREAM, 0);
        if (open[next] >= 0 && connect(open[next], reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(open[next]);
            // Marks the slot as empty again, so that the next round does not close a number that
            // is no longer its own.
            open[next] = -1;
        }
        // Half a millisecond between connections, which makes at most about 2000 a second.
        usleep(500);
    }
}

// A browser in a process of its own, with its descriptor limit back at
// `limit`: sends `request` and exits 0 when the answer starts with
// `expected`, 1 when the connection closed without an answer, else 2.
pid_t startBrowser(quint16 port, const QByteArray& request, const QByteArray& expected, const rlimit& limit)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    // The limit is inherited across fork. The caller has lowered it to almost nothing, which could
    // leave this process without a descriptor for its socket.
    setrlimit(RLIMIT_NOFILE, &limit);
    const sockaddr_in address = loopback(port);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // _exit ends the child at once, without running the exit handlers or flushing the buffers it
    // copied from the test process.
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        _exit(2);
    if (write(fd, request.constData(), size_t(request.size())) != ssize_t(request.size()))
        _exit(2);
    char answer[64] = {};
    size_t got = 0;
    // An answer may arrive in pieces, so reading goes on until the buffer is full or the
    // connection ends. 64 bytes are enough for the status line that is compared.
    while (got < sizeof answer) {
        const ssize_t n = read(fd, answer + got, sizeof answer - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    _exit(QByteArray(answer, qsizetype(got)).startsWith(expected) ? 0 : got == 0 ? 1 : 2);
}

} // namespace

TEST_F(SpotifyCallbackListenerTest, AStreamOfIdleConnectionsWithFewDescriptorsLeftDoesNotKeepTheCallbackOut)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "needs file descriptors the sanitizers' checks use";
#endif
    // Idle connections arrive steadily, more than there are descriptors to hold them.
    const pid_t stream = startIdleConnectionStream(listener.port(), 200);
    // Stops when the fork failed: with a pid of -1, the kill at the end would go to every process
    // this user may signal.
    ASSERT_GT(stream, 0);

    rlimit saved{};
    // The stream process was started before this point and keeps the old limit; the browser is
    // started later and gets it handed over in saved.
    getrlimit(RLIMIT_NOFILE, &saved);
    int highest = 0;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        highest = qMax(highest, name.toInt());
    rlimit low = saved;
    // With 20 as the highest number in use the limit becomes 33, so the numbers 21 to 32 are
    // allowed above it, twelve in all.
    low.rlim_cur = rlim_t(highest) + 1 + 12;
    setrlimit(RLIMIT_NOFILE, &low);
    // Every free descriptor below the limit taken, then 12 given back: fewer than 16 left.
    std::vector<int> fillers;
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY))
        fillers.push_back(fd);
    for (int i = 0; i < 12 && !fillers.empty(); ++i) {
        ::close(fillers.back());
        fillers.pop_back();
    }

    // Time runs as on the wall clock, so idle connections expire as they would.
    QElapsedTimer clock;
    clock.start();
    qint64 advanced = 0;
    // Runs the event loop in steps of about 5 ms and after each one moves the scheduler on by the
    // real time that has passed. It returns when done says so or when ms have gone by; advanced
    // lives outside, so a second call carries on where the first stopped.
    const auto runFor = [&](qint64 ms, const std::function<bool()>& done) {
        const qint64 end = clock.elapsed() + ms;
        while (clock.elapsed() < end && !done()) {
            QTest::qWait(5);
            scheduler.advance(int(clock.elapsed() - advanced));
            advanced = clock.elapsed();
        }
    };
    runFor(300, [] { return false; });   // the descriptors fill with idle connections

    const pid_t browser = startBrowser(listener.port(), getRequest(QStringLiteral("/callback?code=c&state=the-state")),
                                       "HTTP/1.1 200 OK\r\n", saved);
    int status = 0;
    bool browserDone = false;
    // waitpid with WNOHANG gives 0 while the browser runs and its pid once it has ended. A child
    // can be collected only once, so the outcome is kept in browserDone.
    runFor(8000, [&] { return browserDone = waitpid(browser, &status, WNOHANG) == browser; });
    const bool gotThrough = accepted.size() == 1;

    // Limit, descriptors and child processes are put right before the checks, so a failed check
    // leaves no endless stream process behind and later tests have their descriptors.
    setrlimit(RLIMIT_NOFILE, &saved);
    for (int fd : fillers)
        ::close(fd);
    kill(stream, SIGKILL);
    waitpid(stream, nullptr, 0);
    // A browser still running is killed and collected here. One that was already collected must
    // not be signalled, as its pid may belong to another process by now.
    if (!browserDone) {
        kill(browser, SIGKILL);
        waitpid(browser, nullptr, 0);
    }
    EXPECT_TRUE(gotThrough);
    // The other end of the same event: exit status 0 means that the browser really read the 200
    // line, and not just that the listener accepted its callback.
    EXPECT_TRUE(browserDone && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "browser done: " << browserDone << ", exit status: " << WEXITSTATUS(status);
}

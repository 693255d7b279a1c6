#pragma once

#include "sources/spotify/spotify_library_provider.h"
#include "sources/spotify/spotify_token_store.h"

#include "platform/preferences.h"
#include "support/fake_script_runner.h"
#include "support/fake_web_server.h"
#include "support/fake_workspace.h"
#include "support/inline_executor.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"
#include "fake_secret_store.h"
#include "fake_spotify_playback_host.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace halvane::test {

// Where the fake account service hands out tokens.
inline const QString kTokenPath = QStringLiteral("/api/token");
// The fake Web API's player and playlist addresses.
inline const QString kPlayerPath = QStringLiteral("/v1/me/player");
inline const QString kPlayPath = QStringLiteral("/v1/me/player/play");
inline const QString kPlaylistsPath = QStringLiteral("/v1/me/playlists");

// Runs the event loop until `task` is done and gives its result. (Awaiting
// a web request through QCoro::waitFor's nested loop did not return here.)
template <typename T>
T finish(QCoro::Task<T>&& task)
{
    const bool done = QTest::qWaitFor([&] { return task.isReady(); }, 10000);
    EXPECT_TRUE(done);
    return QCoro::waitFor(std::move(task));
}

// A provider on fakes: one local server plays both the accounts service and
// the Web API, secrets live in memory, time is virtual, and the login
// listener takes any free port.
class SpotifyProviderFixture : public ::testing::Test {
protected:
    SpotifyProviderFixture()
    {
        home.setEnv("HALVANE_ENDPOINT_SPOTIFY_ACCOUNTS", server.baseUrl().toUtf8());
        home.setEnv("HALVANE_ENDPOINT_SPOTIFY_API", server.baseUrl().toUtf8());
        preferences = Preferences::open();
    }

    SpotifyLibraryProvider& makeProvider()
    {
        provider = std::make_unique<SpotifyLibraryProvider>(SpotifyLibraryProvider::Services{
            *preferences, secrets, workspace, scheduler, scheduler, scripts, scriptWorker, &host, 0});
        finish(provider->waitUntilReady());
        return *provider;
    }

    // A signed-in account whose access token lasts `lifetimeSeconds` more.
    SpotifyLibraryProvider& makeSignedIn(double lifetimeSeconds = 3600, const QString& userId = QStringLiteral("me"))
    {
        secrets.secrets.insert(QString::fromLatin1(SpotifyTokenStore::kAccessTokenKey), QStringLiteral("access-1"));
        secrets.secrets.insert(QString::fromLatin1(SpotifyTokenStore::kRefreshTokenKey), QStringLiteral("refresh-1"));
        preferences->setValue(QStringLiteral("hv_spotify_expires_at"), expiryIn(lifetimeSeconds));
        preferences->setValue(QStringLiteral("hv_spotify_client_id"), QStringLiteral("client-1"));
        if (!userId.isEmpty())
            preferences->setValue(QStringLiteral("hv_spotify_user_id"), userId);
        return makeProvider();
    }

    double expiryIn(double seconds) const { return double(scheduler.nowMs()) / 1000.0 + seconds; }

    static QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

    TempHome home;
    FakeWebServer server;
    std::unique_ptr<QSettings> preferences;
    FakeSecretStore secrets;
    FakeWorkspace workspace;
    ManualScheduler scheduler;
    FakeScriptRunner scripts;
    InlineExecutor scriptWorker;
    FakeSpotifyPlaybackHost host;
    std::unique_ptr<SpotifyLibraryProvider> provider;
};

// What a browser tab does: sends `request` to the login listener and reads
// the answer until the listener closes the connection.
inline QByteArray browserRequest(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(request);
    QByteArray answer;
    (void)QTest::qWaitFor([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, 5000);
    answer += socket.readAll();
    return answer;
}

inline QByteArray getRequest(const QString& target)
{
    return QByteArray("GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

} // namespace halvane::test

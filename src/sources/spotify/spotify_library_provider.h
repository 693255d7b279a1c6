#pragma once

#include "platform/http_client.h"
#include "platform/scheduler.h"
#include "sources/spotify/spotify_source.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

class QSettings;

namespace halvane {

class Clock;
class Executor;
class ScriptRunner;
class SecretStore;
class SpotifyCallbackListener;
class SpotifyPlaybackHost;
class SpotifyRefreshFlight;
struct SpotifyTokenReply;
class SpotifyTokenStore;
class Workspace;

// The Spotify source: the user's own client id, a PKCE login through the
// browser and a loopback listener, the account's tokens (in the secret
// service; for this run only where none answers), the Web API library reads,
// Web API playback with the Spotify app as fallback, and a one-second state
// poll. GUI thread only; nothing throws: what the user must act on lands in
// `lastError`.
//
// For the connect sheet:
// - `clientId` (read/write): bind the text field to it. Every write stores
//   the trimmed text; the property keeps what was written.
// - `redirectUri`: the address to register with the Spotify app
//   ("http://127.0.0.1:8888/callback" in the application).
// - `authorize(onConnected)`: starts a login (the connect button). It sets
//   `isAuthorizing`, opens the authorize page in the browser and waits for
//   the redirect; `onConnected` runs once after tokens and profile arrived.
//   Failures end with `isAuthorizing` false and a `lastError` text. A login
//   that waits kLoginTimeLimitMs ends like a cancelled one.
// - `cancelAuthorization()`: gives up a login under way without a message.
// - `isAuthorizing`: a login is under way (spinner, button disabled).
// - `isConnected`, `displayName`: the connected row ("已连接：<name>").
// - `disconnect()`: signs out; also ends a login under way.
// - `lastError`: the error banner.
// - `activationRequested`: the app should come to the front (after a login
//   or the app fallback of a play).
class SpotifyLibraryProvider final : public SpotifySource {
    Q_OBJECT
    Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isAuthorizing READ isAuthorizing NOTIFY isAuthorizingChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString redirectUri READ redirectUri CONSTANT)

public:
    static inline const QString kLoginExpired = QStringLiteral("Spotify 登录已过期，请重新授权");
    static inline const QString kLikedPlaylistName = QStringLiteral("收藏的歌曲 (Liked Songs)");
    static inline const QString kUnreachable = QStringLiteral("无法连接 Spotify API（请检查网络/代理）");
    // A play the Web API refused for want of a device (404).
    static inline const QString kNoActiveDevice =
        QStringLiteral("没有可用的 Spotify 播放设备：请先在手机或电脑上打开 Spotify 再播放");

    static constexpr const char* kClientIdKey = "hv_spotify_client_id";
    static constexpr const char* kExpiresAtKey = "hv_spotify_expires_at";
    static constexpr const char* kUserIdKey = "hv_spotify_user_id";
    static constexpr const char* kDisplayNameKey = "hv_spotify_display_name";

    static constexpr quint16 kCallbackPort = 8888;
    // A token that expires within this margin is refreshed before use.
    static constexpr int kRefreshMarginSeconds = 90;
    // A login that has not come back by then ends like a cancelled one.
    static constexpr int kLoginTimeLimitMs = 5 * 60 * 1000;
    static constexpr int kStateTimerIntervalMs = 1000;
    // Between the app fallback's script and bringing this app forward.
    static constexpr int kActivationDelayMs = 300;
    static constexpr int kMaxTrackPages = 10;
    static constexpr int kMaxPlaylistPages = 20;

    struct Services {
        QSettings& preferences;
        SecretStore& secrets;
        Workspace& workspace;       // opens the authorize page
        Scheduler& scheduler;       // state poll, login limit, listener read limit
        Clock& clock;               // token expiry
        ScriptRunner& scripts;      // the Spotify app fallback of a play
        Executor& scriptWorker;     // where that script runs
        SpotifyPlaybackHost* host = nullptr;   // none: the poll never acts
        quint16 callbackPort = kCallbackPort;  // 0: any free port (tests)
    };

    // Every request waits for the stored tokens, loading them if nothing
    // has yet (see loadStoredLogin).
    explicit SpotifyLibraryProvider(Services services, QObject* parent = nullptr);
    ~SpotifyLibraryProvider() override;

    // The application's provider, the one the composition root built;
    // SpotifySource::shared() is the same object.
    static SpotifyLibraryProvider& shared();

    void setPlaybackHost(SpotifyPlaybackHost* host) { m_services.host = host; }

    // --- SpotifySource
    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override;
    bool playlistsLeftOut() const override { return m_playlistsLeftOut; }
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString> playlistId,
                                                 std::function<void(QString)> progress) override;
    QCoro::Task<bool> playTrack(QString trackId) override;
    QCoro::Task<> togglePlayPause() override;
    void seek(double seconds) override;
    void disconnect() override;
    bool isPlaying() const override { return m_isPlaying; }
    void setIsPlaying(bool playing) override;
    std::optional<QString> lastError() const override { return m_lastError; }

    // --- account and login
    QString clientId() const { return m_clientId; }
    void setClientId(const QString& clientId);
    // Starts loading the stored tokens; `isConnected` follows when they
    // arrive. Later calls do nothing.
    void loadStoredLogin();
    // The same where the Spotify source is in use: `sourceShown` (the labs
    // show it, or it is the active source), or a login may be stored (the
    // preferences keep the expiry of every saved token pair until a
    // disconnect, or still hold an older version's clear tokens). Otherwise
    // the secret service is left unasked (nor are its client libraries
    // loaded) until a request or a later call needs the tokens.
    void loadStoredLoginIfInUse(bool sourceShown);
    bool isConnected() const { return m_isConnected; }
    bool isAuthorizing() const { return m_isAuthorizing; }
    QString displayName() const { return m_displayName; }
    QString userId() const { return m_userId; }
    QString redirectUri() const;
    // The port the login listener is bound to while a login waits, else 0.
    quint16 listeningPort() const;

    void authorize(std::function<void()> onConnected = {});
    void cancelAuthorization();

    // --- playback state
    double currentTime() const override { return m_currentTime; }
    double currentDuration() const override { return m_currentDuration; }

    // --- tokens
    // Resumes once the stored tokens have been read.
    QCoro::Task<> waitUntilReady();
    // A usable access token: the current one while it lasts more than
    // kRefreshMarginSeconds, else one refresh grant shared by all callers
    // that ask meanwhile. None without a refresh token or client id, or when
    // the refresh fails.
    QCoro::Task<std::optional<QString>> ensureValidToken();
    // Records a new token pair with its lifetime and marks the account
    // connected. (Replies of the token endpoint are checked by
    // SpotifyTokenReply before they get here.)
    void saveTokens(const QString& accessToken, const QString& refreshToken, double lifetimeSeconds);
    // Reads the account's id and display name; failures change nothing.
    QCoro::Task<> fetchProfile();
    // One Web API request (see SpotifyWebClient::api) with a usable token;
    // none without one. A 401 refreshes the token once and repeats the
    // request; a second 401 drops the rejected tokens and asks for a new
    // login (isConnected false, lastError kLoginExpired) and is returned.
    QCoro::Task<std::optional<HttpResponse>> callApi(QByteArray verb, QUrl url, QByteArray json);

    // One state-poll tick (the timer calls this every second once playing).
    void pollPlayerState();
    bool isStateTimerRunning() const;

Q_SIGNALS:
    void clientIdChanged();
    void isConnectedChanged();
    void isAuthorizingChanged();
    void displayNameChanged();
    void activationRequested();

private:
    // state
    void restoreState();
    void setConnected(bool connected);
    void setAuthorizing(bool authorizing);
    void setDisplayName(const QString& name);
    void setLastError(const std::optional<QString>& error);
    void setCurrentTime(double seconds);
    void setCurrentDuration(double seconds);
    QCoro::Task<std::optional<QString>> refreshAccessToken();
    void applyTokenReply(const SpotifyTokenReply& reply);
    // The next ensureValidToken refreshes, unless `token` was replaced meanwhile.
    void expireAccessToken(const QString& token);
    // The tokens were refused: they are dropped and the user must log in again.
    void requireSignIn();

    // login
    // Stops the listener and the login limit and forgets the pending values;
    // a token exchange under way drops its result.
    void endLogin();
    // Stops the listener and the login limit.
    void closeListener();
    void finishAuthorization(std::optional<QString> code, std::optional<QString> error,
                             std::function<void()> onConnected);
    QCoro::Task<> exchangeCode(QString code, std::function<void()> onConnected);
    // Ends a login whose code exchange failed; `readable`: the reply was a
    // JSON object.
    void handleTokenResponse(const HttpResponse& response, bool readable);

    // playback
    void startStateTimer();
    void startAppFallback(const QString& trackId);
    // A play started nowhere: not playing, and lastError and the shop's
    // status say why.
    void reportPlayFailure(const std::optional<HttpResponse>& response);
    // What the user reads when a play started nowhere (`response`: the Web
    // API's answer, none without a token).
    QString playFailureText(const std::optional<HttpResponse>& response) const;
    QCoro::Task<> sendSeek(qint64 positionMs);
    QCoro::Task<> refreshPlayerState();
    void applyPlayerState(const QJsonObject& state);

    Services m_services;
    SpotifyTokenStore* m_tokens;
    SpotifyRefreshFlight* m_refresh;

    QString m_clientId;
    bool m_isConnected = false;
    bool m_isAuthorizing = false;
    QString m_displayName;
    std::optional<QString> m_lastError;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_currentDuration = 0;
    QString m_userId;
    QDateTime m_expiresAt;

    QPointer<SpotifyCallbackListener> m_listener;
    quint16 m_boundPort = 0;   // where the last login listened
    std::optional<QString> m_pendingVerifier;
    std::optional<QString> m_pendingState;
    TimerHandle m_loginTimer;
    TimerHandle m_stateTimer;

    // Bumped by disconnect: work of an older session drops its result.
    quint64 m_session = 0;
    // Bumped by every new, cancelled or ended login.
    quint64 m_login = 0;
    bool m_pollInFlight = false;
    bool m_playlistsLeftOut = false;
};

} // namespace halvane

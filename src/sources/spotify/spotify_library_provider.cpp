/*
 * Keeps the account's session: restores saved settings, holds the tokens with their expiry, and
 * sends authorised Web API requests. callApi asks ensureValidToken for a token, which reuses the
 * current one, joins a running refresh or starts one; new tokens reach the store through
 * saveTokens. Since disconnect or destruction can happen while a coroutine is suspended,
 * coroutines here that go on to use members take a QPointer and the session number first and check
 * them after resuming. The property setters emit their signal only on a real change.
 */
#include "sources/spotify/spotify_library_provider.h"

#include "platform/clock.h"
#include "platform/executor.h"
#include "platform/installed.h"
#include "platform/script_runner.h"
#include "platform/workspace.h"
#include "sources/spotify/spotify_callback_listener.h"
#include "sources/spotify/spotify_playback_host.h"
#include "sources/spotify/spotify_refresh_flight.h"
#include "sources/spotify/spotify_token_reply.h"
#include "sources/spotify/spotify_token_store.h"
#include "sources/spotify/spotify_web_client.h"

#include <QSettings>
#include <QTimeZone>

#include <algorithm>

namespace halvane {

namespace {

// The "already expired" value. It is a valid date rather than a null QDateTime, so comparisons and
// msecsTo work on it and the time left comes out negative, which rules out reuse of the access
// token.
QDateTime distantPast()
{
    return QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The latest expiry a stored value may name (the year 9999).
constexpr double kLatestExpirySeconds = 253402300799.0;

} // namespace

SpotifyLibraryProvider& SpotifyLibraryProvider::shared()
{
    return Installed<SpotifyLibraryProvider>::require("SpotifyLibraryProvider");
}

SpotifySource& SpotifySource::shared()
{
    return SpotifyLibraryProvider::shared();
}

SpotifyLibraryProvider::SpotifyLibraryProvider(Services services, QObject* parent)
    : SpotifySource(parent)
    , m_services(services)
    , m_tokens(new SpotifyTokenStore(services.preferences, services.secrets, this))
    , m_refresh(new SpotifyRefreshFlight(this))
    , m_expiresAt(distantPast())
    , m_loginTimer(services.scheduler)
    , m_stateTimer(services.scheduler)
{
    // The saved expiry has to be in place before the tokens arrive, because the handler connected
    // below compares m_expiresAt with the clock.
    restoreState();
    connect(m_tokens, &SpotifyTokenStore::loaded, this, [this] {
        // A refresh token alone is enough to count as connected, even if the access token has
        // expired. Without one, the access token must still be unexpired; the refresh margin is
        // not applied here.
        const bool accessValid = !m_tokens->accessToken().isEmpty() && m_expiresAt > m_services.clock.now();
        setConnected(!m_tokens->refreshToken().isEmpty() || accessValid);
    });
}

void SpotifyLibraryProvider::loadStoredLogin()
{
    m_tokens->load();
}

void SpotifyLibraryProvider::loadStoredLoginIfInUse(bool sourceShown)
{
    // Only the preferences are looked at here, so deciding whether to load does not itself touch
    // the token store.
    const QSettings& preferences = m_services.preferences;
    const bool mayBeStored = preferences.contains(key(kExpiresAtKey))
                             || preferences.contains(key(SpotifyTokenStore::kAccessTokenKey))
                             || preferences.contains(key(SpotifyTokenStore::kRefreshTokenKey));
    if (sourceShown || mayBeStored)
        loadStoredLogin();
}

SpotifyLibraryProvider::~SpotifyLibraryProvider() = default;

void SpotifyLibraryProvider::restoreState()
{
    QSettings& preferences = m_services.preferences;
    m_clientId = preferences.value(key(kClientIdKey)).toString();
    m_userId = preferences.value(key(kUserIdKey)).toString();
    m_displayName = preferences.value(key(kDisplayNameKey)).toString();
    bool ok = false;
    const double expiresAt = preferences.value(key(kExpiresAtKey)).toDouble(&ok);
    // The bounds are checked before the multiplication and cast, so the qint64 cannot overflow;
    // NaN fails them as well. A rejected or missing value leaves the expiry at distantPast from
    // the constructor. The unit is seconds: 1700000000.5 becomes 1700000000500 ms.
    if (ok && expiresAt > 0 && expiresAt <= kLatestExpirySeconds)
        m_expiresAt = QDateTime::fromMSecsSinceEpoch(qint64(expiresAt * 1000), QTimeZone::utc());
}

// ---------------------------------------------------------------- properties

void SpotifyLibraryProvider::setClientId(const QString& clientId)
{
    // Stored before the equality check, so an unchanged write still reaches the preferences.
    // Writing " abc " stores "abc" while the property keeps the spaces until it is set again or
    // restored.
    m_services.preferences.setValue(key(kClientIdKey), clientId.trimmed());
    if (m_clientId == clientId)
        return;
    m_clientId = clientId;
    Q_EMIT clientIdChanged();
}

void SpotifyLibraryProvider::setConnected(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    Q_EMIT isConnectedChanged();
}

void SpotifyLibraryProvider::setAuthorizing(bool authorizing)
{
    if (m_isAuthorizing == authorizing)
        return;
    m_isAuthorizing = authorizing;
    Q_EMIT isAuthorizingChanged();
}

void SpotifyLibraryProvider::setDisplayName(const QString& name)
{
    if (m_displayName == name)
        return;
    m_displayName = name;
    Q_EMIT displayNameChanged();
}

void SpotifyLibraryProvider::setLastError(const std::optional<QString>& error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void SpotifyLibraryProvider::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

void SpotifyLibraryProvider::setCurrentTime(double seconds)
{
    if (m_currentTime == seconds)
        return;
    m_currentTime = seconds;
    Q_EMIT currentTimeChanged();
}

void SpotifyLibraryProvider::setCurrentDuration(double seconds)
{
    if (m_currentDuration == seconds)
        return;
    m_currentDuration = seconds;
    Q_EMIT currentDurationChanged();
}

// ---------------------------------------------------------------- tokens

QCoro::Task<> SpotifyLibraryProvider::waitUntilReady()
{
    co_await m_tokens->waitUntilLoaded();
}

QCoro::Task<std::optional<QString>> SpotifyLibraryProvider::ensureValidToken()
{
    const QPointer<SpotifyLibraryProvider> self(this);
    const quint64 session = m_session;
    co_await m_tokens->waitUntilLoaded();
    // disconnect may have run during the wait; a request from the old session must not pick up
    // tokens of a newer one.
    if (!self || session != m_session)
        co_return std::nullopt;
    // A stored token that could not go into a header is as good as none.
    const QString access = m_tokens->accessToken();
    // The comparison is strict: with 91 s left the token is reused, with exactly 90 s it is
    // refreshed. An expiry in the past gives a negative difference and also refreshes.
    if (SpotifyWebClient::isBearerToken(access) && m_services.clock.now().msecsTo(m_expiresAt) > qint64(kRefreshMarginSeconds) * 1000)
        co_return access;
    if (m_tokens->refreshToken().isEmpty() || m_clientId.isEmpty())
        co_return std::nullopt;
    // Nothing suspends between this check and begin(), and everything runs on the GUI thread, so
    // two callers cannot both start a refresh. A suspension point added in between would break
    // that.
    if (m_refresh->isRunning()) {
        const std::optional<QString> shared = co_await m_refresh->wait();
        co_return shared;
    }
    m_refresh->begin();
    const std::optional<QString> refreshed = co_await refreshAccessToken();
    // m_refresh is a child of the provider and is gone with it, so this check must precede
    // finish().
    if (!self)
        co_return std::nullopt;
    // Called for a failed refresh too, so the flight ends with nullopt instead of staying marked
    // as running.
    m_refresh->finish(refreshed);
    co_return refreshed;
}

QCoro::Task<std::optional<QString>> SpotifyLibraryProvider::refreshAccessToken()
{
    const QPointer<SpotifyLibraryProvider> self(this);
    const quint64 session = m_session;
    const SpotifyWebClient::FormPairs pairs{{QStringLiteral("client_id"), m_clientId},
                                            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                            {QStringLiteral("refresh_token"), m_tokens->refreshToken()}};
    const HttpResponse response = co_await SpotifyWebClient::postTokenForm(pairs);
    // Without the session check, a reply arriving after disconnect would reach saveTokens and mark
    // the account connected again. A failure here leaves the stored tokens and isConnected as they
    // are.
    if (!self || session != m_session || !response.ok())
        co_return std::nullopt;
    const std::optional<QJsonObject> body = SpotifyWebClient::jsonObject(response.body);
    const std::optional<SpotifyTokenReply> reply = body ? SpotifyTokenReply::read(*body) : std::nullopt;
    if (!reply)
        co_return std::nullopt;
    applyTokenReply(*reply);
    const QString access = m_tokens->accessToken();
    co_return access;
}

// A reply may omit the refresh token, in which case the current one is read from the store and
// saved again with the new access token.
void SpotifyLibraryProvider::applyTokenReply(const SpotifyTokenReply& reply)
{
    saveTokens(reply.accessToken, reply.refreshToken.value_or(m_tokens->refreshToken()), reply.lifetimeSeconds);
}

// Matters when two requests are refused with the same token A: the first expires it and a refresh
// brings B; the second then names A, which no longer matches, so B stays valid. Only the expiry in
// memory changes, not the stored one.
void SpotifyLibraryProvider::expireAccessToken(const QString& token)
{
    if (m_tokens->accessToken() == token)
        m_expiresAt = distantPast();
}

// The session number is not raised, so work already under way is not dropped as it is after
// disconnect.
void SpotifyLibraryProvider::requireSignIn()
{
    m_tokens->clear();
    m_expiresAt = distantPast();
    m_services.preferences.remove(key(kExpiresAtKey));
    setConnected(false);
    setLastError(kLoginExpired);
    if (m_services.host)
        m_services.host->showFailure(kLoginExpired);
}

// The arguments are taken by value because the coroutine uses them after suspending, when the
// caller's objects may be gone.
QCoro::Task<std::optional<HttpResponse>> SpotifyLibraryProvider::callApi(QByteArray verb, QUrl url, QByteArray json)
{
    const QPointer<SpotifyLibraryProvider> self(this);
    const quint64 session = m_session;
    for (bool retried = false;; retried = true) {
        // If the refresh after a first 401 fails, the call ends here with none rather than the
        // 401, and requireSignIn is not run.
        const std::optional<QString> token = co_await ensureValidToken();
        if (!self || !token)
            co_return std::nullopt;
        HttpResponse response = co_await SpotifyWebClient::api(verb, url, *token, json);
        if (!self)
            co_return std::nullopt;
        // A 401 belonging to an older session is handed back untouched, so it can neither expire
        // nor clear the tokens of the present one.
        if (response.status != 401 || session != m_session)
            co_return response;
        if (retried) {
            requireSignIn();
            co_return response;
        }
        // Makes the next pass refresh: 401 with A, expire A, refresh to B, repeat with B. A second
        // 401 goes to the branch above, so at most two requests are sent.
        expireAccessToken(*token);
    }
}

void SpotifyLibraryProvider::saveTokens(const QString& accessToken, const QString& refreshToken, double lifetimeSeconds)
{
    m_tokens->save(accessToken, refreshToken);
    // A lifetime of 3600 puts the expiry 3600000 ms from now. It is written below as seconds with
    // a fraction, the unit restoreState reads.
    m_expiresAt = m_services.clock.now().addMSecs(qint64(lifetimeSeconds * 1000));
    setConnected(true);
    m_services.preferences.setValue(key(kExpiresAtKey), double(m_expiresAt.toMSecsSinceEpoch()) / 1000.0);
}

QCoro::Task<> SpotifyLibraryProvider::fetchProfile()
{
    const QPointer<SpotifyLibraryProvider> self(this);
    const quint64 session = m_session;
    const QByteArray verb = QByteArrayLiteral("GET");
    const QUrl url = SpotifyWebClient::apiUrl(QStringLiteral("/v1/me"));
    const QByteArray none;
    const std::optional<HttpResponse> response = co_await callApi(verb, url, none);
    // Checked before anything is written, so a late profile cannot put the old account's name back
    // after disconnect.
    if (!self || session != m_session || !response || !response->answered())
        co_return;
    const std::optional<QJsonObject> profile = SpotifyWebClient::jsonObject(response->body);
    if (!profile)
        co_return;
    const QJsonValue id = profile->value(QLatin1String("id"));
    // Id and display name are handled separately, so a profile whose `display_name` is null still
    // updates the id and keeps the earlier name.
    if (id.isString()) {
        m_userId = id.toString();
        m_services.preferences.setValue(key(kUserIdKey), m_userId);
    }
    const QJsonValue name = profile->value(QLatin1String("display_name"));
    if (name.isString()) {
        setDisplayName(name.toString());
        m_services.preferences.setValue(key(kDisplayNameKey), m_displayName);
    }
}

// ---------------------------------------------------------------- sign out

void SpotifyLibraryProvider::disconnect()
{
    // Also ends a login under way, so a new one can start at once.
    endLogin();
    setAuthorizing(false);
    m_stateTimer.stop();
    // Raised before the tokens are cleared and the property signals below go out, so suspended
    // work counts as stale from here on. The client id is kept, so a new login need not ask for
    // it.
    ++m_session;
    m_pollInFlight = false;
    m_tokens->clear();
    m_expiresAt = distantPast();
    setDisplayName(QString());
    setConnected(false);
    setIsPlaying(false);
    setCurrentTime(0);
    setCurrentDuration(0);
    m_services.preferences.remove(key(kExpiresAtKey));
    m_services.preferences.remove(key(kDisplayNameKey));
}

} // namespace halvane

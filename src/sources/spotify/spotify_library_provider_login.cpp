// The browser login of SpotifyLibraryProvider: PKCE, the loopback listener
// and the code exchange.
#include "sources/spotify/spotify_library_provider.h"

#include "platform/workspace.h"
#include "sources/spotify/spotify_callback_listener.h"
#include "sources/spotify/spotify_pkce.h"
#include "sources/spotify/spotify_token_reply.h"
#include "sources/spotify/spotify_web_client.h"

namespace halvane {

namespace {

const QString kMissingClientId = QStringLiteral("请先粘贴你的 Spotify Client ID");
const QString kLoginTimedOut = QStringLiteral("timeout");
const QString kRefusedTokenReply = QStringLiteral("获取 Spotify Token 失败：返回的令牌无效");

} // namespace

// With a fixed port the address is constant. With port 0 it uses the port the last login was bound
// to, which is kept after the listener closes because exchangeCode must send the same redirect
// address as the authorize page got.
QString SpotifyLibraryProvider::redirectUri() const
{
    const quint16 port = m_services.callbackPort != 0 ? m_services.callbackPort : m_boundPort;
    return QStringLiteral("http://127.0.0.1:%1/callback").arg(port);
}

quint16 SpotifyLibraryProvider::listeningPort() const
{
    return m_listener && m_listener->isListening() ? m_listener->port() : 0;
}

void SpotifyLibraryProvider::authorize(std::function<void()> onConnected)
{
    const QString clientId = m_clientId.trimmed();
    if (clientId.isEmpty()) {
        setLastError(kMissingClientId);
        return;
    }
    // Writes the trimmed id back to the property, so the exchange, which sends m_clientId, uses
    // the same id as the authorize address below.
    setClientId(clientId);
    setLastError(std::nullopt);
    setAuthorizing(true);

    // Retires any earlier login first. The number must be copied after this call, since endLogin
    // raises it; a copy taken before would make this login's own callbacks look stale.
    endLogin();
    const quint64 login = m_login;
    const QString verifier = SpotifyPkce::makeVerifier();
    const QString state = SpotifyPkce::makeState();
    m_pendingVerifier = verifier;
    m_pendingState = state;

    auto* listener = new SpotifyCallbackListener(m_services.scheduler, this);
    if (listener->listen(m_services.callbackPort, state)) {
        // Only a listener that is really listening is stored; a failed one is deleted below once
        // its error text has been read.
        m_listener = listener;
        m_boundPort = listener->port();
        connect(listener, &SpotifyCallbackListener::callbackAccepted, this,
                [this, login, onConnected](std::optional<QString> code, std::optional<QString> error) {
                    if (login == m_login)
                        finishAuthorization(code, error, onConnected);
                });
        // Running out of time takes the same path as a refusal in the browser, with "timeout" as
        // the reason shown. The number check keeps a late timer from ending a newer login.
        m_loginTimer.startSingleShot(kLoginTimeLimitMs, [this, login, onConnected] {
            if (login == m_login)
                finishAuthorization(std::nullopt, kLoginTimedOut, onConnected);
        });
    } else {
        setAuthorizing(false);
        setLastError(QStringLiteral("无法监听本地 %1 端口：").arg(m_services.callbackPort) + listener->errorString());
        delete listener;
    }
    // The page opens also when the listener failed: the user sees the service's answer.
    const QUrl address = SpotifyPkce::authorizeUrl(clientId, redirectUri(), SpotifyPkce::challengeFor(verifier), state);
    if (address.isValid())
        m_services.workspace.openURL(address);
}

// An exchange in flight notices the changed login number and returns without touching
// isAuthorizing, so the flag has to be cleared here.
void SpotifyLibraryProvider::cancelAuthorization()
{
    endLogin();
    setAuthorizing(false);
}

// Leaves isAuthorizing alone: authorize calls this with the flag already true, while
// cancelAuthorization and disconnect clear it themselves.
void SpotifyLibraryProvider::endLogin()
{
    ++m_login;
    closeListener();
    m_pendingVerifier.reset();
    m_pendingState.reset();
}

void SpotifyLibraryProvider::closeListener()
{
    if (m_listener) {
        m_listener->close();
        // Deletion is deferred because this can run inside the listener's own callbackAccepted
        // signal, where deleting the sender at once would pull it from under the emit. Resetting
        // the pointer makes listeningPort return 0 immediately.
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    m_loginTimer.stop();
}

void SpotifyLibraryProvider::finishAuthorization(std::optional<QString> code, std::optional<QString> error,
                                                 std::function<void()> onConnected)
{
    closeListener();
    m_pendingState.reset();
    // On this path the verifier and the login number stay as they are, since exchangeCode needs
    // both. The task is not awaited; it goes on by itself and reports through the properties.
    if (code) {
        exchangeCode(*code, std::move(onConnected));
        return;
    }
    m_pendingVerifier.reset();
    ++m_login;
    setAuthorizing(false);
    setLastError(QStringLiteral("Spotify 授权已取消（") + error.value_or(QStringLiteral("unknown")) + QStringLiteral("）"));
}

QCoro::Task<> SpotifyLibraryProvider::exchangeCode(QString code, std::function<void()> onConnected)
{
    if (!m_pendingVerifier) {
        setAuthorizing(false);
        co_return;
    }
    const QString verifier = *m_pendingVerifier;
    // The verifier serves one exchange: it is taken out before the first suspension, so a repeated
    // call stops at the check above.
    m_pendingVerifier.reset();
    const QPointer<SpotifyLibraryProvider> self(this);
    const quint64 login = m_login;
    const SpotifyWebClient::FormPairs pairs{{QStringLiteral("client_id"), m_clientId},
                                            {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                            {QStringLiteral("code"), code},
                                            {QStringLiteral("redirect_uri"), redirectUri()},
                                            {QStringLiteral("code_verifier"), verifier}};
    const HttpResponse response = co_await SpotifyWebClient::postTokenForm(pairs);
    // The login was cancelled, replaced or signed out meanwhile. isAuthorizing is left alone
    // because it may now describe a newer login.
    if (!self || login != m_login)
        co_return;
    const std::optional<QJsonObject> body = SpotifyWebClient::jsonObject(response.body);
    const std::optional<SpotifyTokenReply> reply =
        response.answered() && response.ok() && body ? SpotifyTokenReply::read(*body) : std::nullopt;
    if (!reply) {
        handleTokenResponse(response, body.has_value());
        co_return;
    }
    applyTokenReply(*reply);
    // A failed profile read does not fail the login, as fetchProfile reports nothing back.
    co_await fetchProfile();
    // Needed again because the profile request suspended too. A cancel during it suppresses
    // onConnected, but the tokens applied above stay saved and the account stays connected.
    if (!self || login != m_login)
        co_return;
    setAuthorizing(false);
    Q_EMIT activationRequested();
    if (onConnected)
        onConnected();
}

// Sorts failures by how far the exchange got: no answer shows the network error, and a successful
// status with a JSON object means the token values were refused. Everything else, such as a 400 or
// a successful reply that is not a JSON object, shows the first 120 characters of the body.
void SpotifyLibraryProvider::handleTokenResponse(const HttpResponse& response, bool readable)
{
    setAuthorizing(false);
    if (!response.answered()) {
        setLastError(QStringLiteral("网络请求失败：") + response.errorString);
        return;
    }
    if (response.ok() && readable) {
        // A token reply that was refused: its body may hold a secret, so it is not shown.
        setLastError(kRefusedTokenReply);
        return;
    }
    constexpr int kShownBodyChars = 120;
    setLastError(QStringLiteral("获取 Spotify Token 失败：")
                 + SpotifyWebClient::bodyPrefix(response.body, kShownBodyChars).value_or(QStringLiteral("未知错误")));
}

} // namespace halvane

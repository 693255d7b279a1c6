/*
 * Produces the values for an OAuth login with PKCE. The caller makes a verifier and a state,
 * derives the challenge from the verifier and passes challenge and state to authorizeUrl. The
 * verifier is not part of that address, so the caller must keep it for the token exchange.
 */
#include "sources/spotify/spotify_pkce.h"

#include "sources/spotify/spotify_web_client.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <vector>

namespace halvane {

namespace {

QString base64Url(const QByteArray& bytes)
{
    // Dropping the padding shortens 16 bytes from 24 to 22 characters.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Encodes "&" and "=" too, so a value cannot start another parameter.
QString queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

const QString& SpotifyPkce::scopes()
{
    static const QString text = QStringLiteral(
        "user-library-read playlist-read-private playlist-read-collaborative user-read-playback-state "
        "user-modify-playback-state user-read-currently-playing");
    return text;
}

QString SpotifyPkce::randomText(int bytes)
{
    // Rounded up to whole 32-bit words: 5 bytes need 2 words, and the 3 surplus bytes are not
    // copied below.
    std::vector<quint32> words(size_t((bytes + 3) / 4));
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray raw(reinterpret_cast<const char*>(words.data()), bytes);
    return base64Url(raw);
}

QString SpotifyPkce::makeVerifier()
{
    return randomText(kVerifierBytes);
}

QString SpotifyPkce::makeState()
{
    return randomText(kStateBytes);
}

QString SpotifyPkce::challengeFor(const QString& verifier)
{
    // Hashes the verifier's text, not the random bytes behind it, since the text is what the
    // server receives.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl SpotifyPkce::authorizeUrl(const QString& clientId, const QString& redirectUri, const QString& challenge,
                               const QString& state)
{
    const QString query = QStringLiteral("client_id=") + queryValue(clientId)
        + QStringLiteral("&response_type=code&redirect_uri=") + queryValue(redirectUri)
        + QStringLiteral("&code_challenge_method=S256&code_challenge=") + queryValue(challenge)
        + QStringLiteral("&scope=") + queryValue(scopes()) + QStringLiteral("&state=") + queryValue(state);
    QUrl url = SpotifyWebClient::accountsUrl(QStringLiteral("/authorize"));
    // The values are already encoded; strict mode takes them without repairing anything.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace halvane

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace halvane {

// The OAuth authorization-code login with PKCE (S256): the secret verifier,
// its challenge, the state value, and the authorize address.
class SpotifyPkce final {
public:
    static constexpr int kVerifierBytes = 64;   // 86 characters
    static constexpr int kStateBytes = 16;      // 22 characters

    // The scopes asked for, in order, joined by single spaces.
    static const QString& scopes();

    // Secure random bytes in base64url without padding.
    static QString makeVerifier();
    static QString makeState();
    // SHA-256 of the verifier's UTF-8 bytes in base64url without padding.
    static QString challengeFor(const QString& verifier);

    // {accounts}/authorize with client_id, response_type, redirect_uri,
    // code_challenge_method, code_challenge, scope and state, in that order;
    // values percent-encoded (a space as %20).
    static QUrl authorizeUrl(const QString& clientId, const QString& redirectUri, const QString& challenge,
                             const QString& state);

private:
    static QString randomText(int bytes);
};

} // namespace halvane

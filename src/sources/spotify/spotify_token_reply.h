#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace halvane {

// A reply of the accounts service's token endpoint (the code exchange and
// the refresh grant), checked before anything of it is used:
// - `access_token` must be a bearer token (SpotifyWebClient::isBearerToken:
//   visible ASCII, at most SpotifyWebClient::kMaxTokenLength characters),
//   since it goes into every request's Authorization header;
// - a `token_type`, when the reply names one, must be "Bearer" in any case;
// - a `refresh_token`, when present, must be a bearer token too.
// A reply that fails any check is refused whole: it counts as a failed grant.
struct SpotifyTokenReply {
    // A token the service says lasts shorter than this is still used this
    // long (less the refresh margin) before it is refreshed, so a reply of
    // 0 or -1 seconds does not make every request refresh first; a request
    // the service refuses meanwhile refreshes at once.
    static constexpr double kMinLifetimeSeconds = 5 * 60;
    // Lifetimes are kept within this (a day).
    static constexpr double kMaxLifetimeSeconds = 24 * 60 * 60;
    // The lifetime of a reply that names none (one hour).
    static constexpr double kDefaultLifetimeSeconds = 3600;

    QString accessToken;
    std::optional<QString> refreshToken;   // none: keep the current one
    double lifetimeSeconds = kDefaultLifetimeSeconds;

    // The checked reply; none when it is refused.
    static std::optional<SpotifyTokenReply> read(const QJsonObject& reply);
};

} // namespace halvane

/*
 * Checks the JSON object of a token reply field by field and copies out what passes. A bad access
 * token, token type or refresh token ends read with none, while an odd lifetime is only defaulted
 * or clamped.
 */
#include "sources/spotify/spotify_token_reply.h"

#include "sources/spotify/spotify_web_client.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace halvane {

namespace {

double lifetimeOf(const QJsonValue& value)
{
    // A missing lifetime, or one sent as a string such as "3600", gets the default; a number is
    // clamped, so 30 becomes 300 and 100000 becomes 86400.
    if (!value.isDouble())
        return SpotifyTokenReply::kDefaultLifetimeSeconds;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds))
        return seconds > 0 ? SpotifyTokenReply::kMaxLifetimeSeconds : SpotifyTokenReply::kMinLifetimeSeconds;
    return std::clamp(seconds, SpotifyTokenReply::kMinLifetimeSeconds, SpotifyTokenReply::kMaxLifetimeSeconds);
}

bool namesBearer(const QJsonValue& type)
{
    // An absent key passes, but a JSON null is refused.
    return type.isUndefined()
        || (type.isString() && type.toString().compare(QLatin1String("Bearer"), Qt::CaseInsensitive) == 0);
}

} // namespace

std::optional<SpotifyTokenReply> SpotifyTokenReply::read(const QJsonObject& reply)
{
    const QJsonValue access = reply.value(QLatin1String("access_token"));
    if (!access.isString() || !SpotifyWebClient::isBearerToken(access.toString()))
        return std::nullopt;
    if (!namesBearer(reply.value(QLatin1String("token_type"))))
        return std::nullopt;
    SpotifyTokenReply checked;
    checked.accessToken = access.toString();
    const QJsonValue refresh = reply.value(QLatin1String("refresh_token"));
    // A refresh_token that is not a string, null included, counts as absent.
    if (refresh.isString()) {
        if (!SpotifyWebClient::isBearerToken(refresh.toString()))
            return std::nullopt;
        checked.refreshToken = refresh.toString();
    }
    checked.lifetimeSeconds = lifetimeOf(reply.value(QLatin1String("expires_in")));
    return checked;
}

} // namespace halvane

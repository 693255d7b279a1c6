/*
 * Resolves a service to its base URL, taking the environment override if it holds text and the
 * built-in address otherwise. One table supplies both the default and the name that completes the
 * override variable.
 */
#include "platform/service_endpoints.h"

#include <QtGlobal>

namespace halvane {

namespace {

struct EndpointEntry {
    ServiceEndpoints::Service service;
    const char* name;
    const char* defaultBase;
};

// Every Service value needs a row here: entryFor() has no fallback, and a value without one
// reaches Q_UNREACHABLE.
constexpr EndpointEntry kEndpoints[] = {
    {ServiceEndpoints::Service::ITunes, "ITUNES", "https://itunes.apple.com"},
    {ServiceEndpoints::Service::Deezer, "DEEZER", "https://api.deezer.com"},
    {ServiceEndpoints::Service::Lrclib, "LRCLIB", "https://lrclib.net"},
    {ServiceEndpoints::Service::NetEase, "NETEASE", "https://music.163.com"},
    {ServiceEndpoints::Service::SpotifyAccounts, "SPOTIFY_ACCOUNTS", "https://accounts.spotify.com"},
    {ServiceEndpoints::Service::SpotifyApi, "SPOTIFY_API", "https://api.spotify.com"},
    {ServiceEndpoints::Service::Telemetry, "TELEMETRY", "https://" HALVANE_TELEMETRY_HOST},
    {ServiceEndpoints::Service::Previews, "PREVIEWS", "https://audio-ssl.itunes.apple.com"},
    {ServiceEndpoints::Service::Website, "WEBSITE", HALVANE_WEBSITE_URL},
};

const EndpointEntry& entryFor(ServiceEndpoints::Service service)
{
    for (const auto& entry : kEndpoints) {
        if (entry.service == service)
            return entry;
    }
    Q_UNREACHABLE();
}

} // namespace

QByteArray ServiceEndpoints::overrideVariable(Service service)
{
    return QByteArrayLiteral("HALVANE_ENDPOINT_") + entryFor(service).name;
}

QString ServiceEndpoints::base(Service service)
{
    QString value = qEnvironmentVariable(overrideVariable(service).constData()).trimmed();
    // Unset, empty and whitespace-only overrides all arrive here as empty and select the default.
    if (value.isEmpty())
        value = QString::fromLatin1(entryFor(service).defaultBase);
    // url() appends a path that brings its own slash, so a base ending in `//` loses both and the
    // joined address has just one.
    while (value.endsWith(u'/'))
        value.chop(1);
    return value;
}

QUrl ServiceEndpoints::url(Service service, const QString& path)
{
    return QUrl(base(service) + path);
}

} // namespace halvane

#pragma once

#include <QString>
#include <QUrl>

namespace halvane {

// Base addresses of the web services the application talks to. Each can be
// replaced through the environment variable HALVANE_ENDPOINT_<NAME>, which is
// read on every call (tests point them at local servers).
class ServiceEndpoints final {
public:
    enum class Service {
        ITunes,
        Deezer,
        Lrclib,
        NetEase,
        SpotifyAccounts,
        SpotifyApi,
        Telemetry,
        Previews,
        Website,   // the maker's pages: help, labs guide, releases
    };

    // The base URL without a trailing slash, e.g. "https://lrclib.net".
    static QString base(Service service);

    // The base URL joined with a path that starts with "/".
    static QUrl url(Service service, const QString& path);

    // The environment variable that overrides a service, e.g. HALVANE_ENDPOINT_LRCLIB.
    static QByteArray overrideVariable(Service service);
};

} // namespace halvane

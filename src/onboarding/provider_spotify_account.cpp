/*
 * Presents the Spotify provider through the SpotifyAccount interface. Reads and actions go
 * straight to the provider and nothing is cached, while five provider signals are merged into the
 * one `changed()`, after which a listener reads the values again.
 */
#include "onboarding/provider_spotify_account.h"

#include "sources/spotify/spotify_library_provider.h"

namespace halvane {

ProviderSpotifyAccount::ProviderSpotifyAccount(SpotifyLibraryProvider& provider, QObject* parent)
    : SpotifyAccount(parent)
    , m_provider(provider)
{
    // Each signal is linked directly to another signal, with no slot in between. One loop can hold
    // these four because their member pointers share a type; `lastErrorChanged` is named through
    // SpotifySource, a different pointer type, and is connected by itself.
    for (const auto signal : {&SpotifyLibraryProvider::clientIdChanged, &SpotifyLibraryProvider::isConnectedChanged,
                              &SpotifyLibraryProvider::isAuthorizingChanged, &SpotifyLibraryProvider::displayNameChanged})
        connect(&provider, signal, this, &SpotifyAccount::changed);
    connect(&provider, &SpotifySource::lastErrorChanged, this, &SpotifyAccount::changed);
}

QString ProviderSpotifyAccount::clientId() const { return m_provider.clientId(); }
void ProviderSpotifyAccount::setClientId(const QString& clientId) { m_provider.setClientId(clientId); }
QString ProviderSpotifyAccount::redirectUri() const { return m_provider.redirectUri(); }
bool ProviderSpotifyAccount::isAuthorizing() const { return m_provider.isAuthorizing(); }
bool ProviderSpotifyAccount::isConnected() const { return m_provider.isConnected(); }
QString ProviderSpotifyAccount::displayName() const { return m_provider.displayName(); }
std::optional<QString> ProviderSpotifyAccount::lastError() const { return m_provider.lastError(); }
void ProviderSpotifyAccount::authorize(std::function<void()> onConnected) { m_provider.authorize(std::move(onConnected)); }
void ProviderSpotifyAccount::disconnect() { m_provider.disconnect(); }

} // namespace halvane

/*
 * Declares an adapter that answers the SpotifyAccount interface from a provider it refers to,
 * keeping no account state of its own.
 */
#pragma once

#include "onboarding/spotify_account.h"

namespace halvane {

class SpotifyLibraryProvider;

// The connection sheet's view of the application's Spotify provider.
class ProviderSpotifyAccount final : public SpotifyAccount {
    Q_OBJECT
public:
    explicit ProviderSpotifyAccount(SpotifyLibraryProvider& provider, QObject* parent = nullptr);

    QString clientId() const override;
    void setClientId(const QString& clientId) override;
    QString redirectUri() const override;
    bool isAuthorizing() const override;
    bool isConnected() const override;
    QString displayName() const override;
    std::optional<QString> lastError() const override;
    void authorize(std::function<void()> onConnected) override;
    void disconnect() override;

private:
    // Not owned: the provider must outlive this object, since each getter and action goes through
    // the reference.
    SpotifyLibraryProvider& m_provider;
};

} // namespace halvane

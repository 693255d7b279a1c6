#pragma once

#include "sources/spotify/spotify_playback_host.h"

#include <functional>

namespace halvane {

class RecordLibraryStore;

// Spotify playback's view of the application: the record store (looked up
// on each call, so the provider can be built before the store) and the
// now-playing controller of the moment.
class StoreSpotifyPlaybackHost final : public SpotifyPlaybackHost {
public:
    explicit StoreSpotifyPlaybackHost(std::function<RecordLibraryStore&()> store) : m_store(std::move(store)) {}

    bool isSpotifyBackendActive() const override;
    void sendSpotifyCommand(const QString& command) override;

private:
    std::function<RecordLibraryStore&()> m_store;
};

} // namespace halvane

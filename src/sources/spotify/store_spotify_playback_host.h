#pragma once

#include "sources/spotify/spotify_playback_host.h"

#include <functional>

namespace halvane {

class NowPlayingTarget;
class RecordLibraryStore;

// Spotify playback's view of the application: the record store (looked up
// on each call, so the provider can be built before the store) and the
// now-playing controller.
class StoreSpotifyPlaybackHost final : public SpotifyPlaybackHost {
public:
    StoreSpotifyPlaybackHost(std::function<RecordLibraryStore&()> store, NowPlayingTarget& nowPlaying)
        : m_store(std::move(store))
        , m_nowPlaying(nowPlaying)
    {
    }

    bool isSpotifyBackendActive() const override;
    void sendSpotifyCommand(const QString& command) override;

private:
    std::function<RecordLibraryStore&()> m_store;
    NowPlayingTarget& m_nowPlaying;
};

} // namespace halvane

#pragma once

#include "sources/spotify/spotify_playback_host.h"

#include <functional>

namespace halvane {

class RecordLibraryStore;
class ScriptedAppCommands;

// Spotify playback's view of the application: the record store (looked up
// on each call, so the provider can be built before the store) and the
// Spotify app's commands.
class StoreSpotifyPlaybackHost final : public SpotifyPlaybackHost {
public:
    StoreSpotifyPlaybackHost(std::function<RecordLibraryStore&()> store, ScriptedAppCommands& app)
        : m_store(std::move(store))
        , m_app(app)
    {
    }

    bool isSpotifyBackendActive() const override;
    void sendSpotifyCommand(const QString& command) override;
    void showFailure(const QString& text) override;

private:
    std::function<RecordLibraryStore&()> m_store;
    ScriptedAppCommands& m_app;
};

} // namespace halvane

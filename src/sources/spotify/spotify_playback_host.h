#pragma once

#include <QString>

namespace halvane {

// What Spotify playback needs of the rest of the application. GUI thread only.
class SpotifyPlaybackHost {
public:
    virtual ~SpotifyPlaybackHost() = default;

    // The record store's active source is Spotify (the state poll acts only then).
    virtual bool isSpotifyBackendActive() const = 0;
    // A one-line command ("play", "pause") to the Spotify app; nothing when
    // the app does not run.
    virtual void sendSpotifyCommand(const QString& command) = 0;
};

} // namespace halvane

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
    // A failure outside a sync that the user must act on (sign in again, a
    // play that started nowhere): shown in the shop's status while Spotify
    // is the active source.
    virtual void showFailure(const QString& text) = 0;
};

} // namespace halvane

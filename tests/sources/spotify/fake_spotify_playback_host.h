/*
 * Stands in for the host of Spotify playback: it keeps the commands and failure texts it is given
 * in call order, and reports the backend active or not from a flag the test sets.
 */
#pragma once

#include "sources/spotify/spotify_playback_host.h"

#include <QStringList>

namespace halvane::test {

class FakeSpotifyPlaybackHost final : public SpotifyPlaybackHost {
public:
    bool active = true;
    QStringList commands;
    QStringList failures;

    bool isSpotifyBackendActive() const override { return active; }
    void sendSpotifyCommand(const QString& command) override { commands.append(command); }
    void showFailure(const QString& text) override { failures.append(text); }
};

} // namespace halvane::test

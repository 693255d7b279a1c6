/*
 * Answers the Apple Music provider interface from memory: a test fills in the fields, runs the
 * code under test, then reads the counters and argument lists back. Fetches and plays are
 * coroutines that finish without suspending, unless a track fetch has a gate to await. Pausing and
 * toggling change the same flag the playing query returns, while seeks are recorded and leave the
 * reported time alone.
 */
#pragma once

#include "sources/apple_music/apple_music_source.h"

#include <QStringList>

#include <functional>

namespace halvane::test {

// An Apple Music provider that answers from its public fields and counts calls.
class FakeAppleMusicSource final : public AppleMusicSource {
public:
    QList<NetEasePlaylistSummary> playlists;
    QList<LibraryTrack> libraryTracks;
    bool playing = false;
    bool authorized = true;
    std::optional<QString> error;
    // When set, a track fetch awaits it before it answers.
    std::function<QCoro::Task<>()> fetchGate;

    int fetchPlaylistsCalls = 0;
    QList<std::optional<QString>> fetchedPlaylistIds;
    QStringList playedTrackIds;
    int pauseCalls = 0;
    int toggleCalls = 0;
    QList<double> seeks;

    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override
    {
        ++fetchPlaylistsCalls;
        co_return std::as_const(playlists);   // a plain lvalue would be moved out by QCoro
    }
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString> playlistId) override
    {
        // Recorded before the gate, so a test can see that a fetch has begun while it is still
        // held.
        fetchedPlaylistIds.append(playlistId);
        if (fetchGate)
            co_await fetchGate();
        // Read after the gate, so tracks set while the fetch waits are the ones returned.
        co_return std::as_const(libraryTracks);
    }
    // Records the id and leaves `playing` as it was; a test that needs playback to be under way
    // sets the flag itself.
    QCoro::Task<> playTrack(QString trackId) override
    {
        playedTrackIds.append(trackId);
        co_return;
    }
    void pause() override
    {
        ++pauseCalls;
        playing = false;
    }
    QCoro::Task<> togglePlayPause() override
    {
        ++toggleCalls;
        playing = !playing;
        co_return;
    }
    void seek(double seconds) override { seeks.append(seconds); }

    bool isPlaying() const override { return playing; }
    bool isAuthorized() const override { return authorized; }
    std::optional<QString> lastError() const override { return error; }
    QString currentSongTitle() const override { return songTitle; }
    QString currentArtistName() const override { return {}; }
    QString currentAlbumTitle() const override { return {}; }
    std::optional<QString> currentArtworkURL() const override { return std::nullopt; }
    double currentDuration() const override { return duration; }
    double currentTime() const override { return time; }
    QString externalTrackTitle() const override { return externalTitle; }
    bool externalPlayerStopped() const override { return stopped; }

    QString songTitle;
    double time = 0;
    double duration = 0;
    QString externalTitle;
    bool stopped = false;
};

} // namespace halvane::test

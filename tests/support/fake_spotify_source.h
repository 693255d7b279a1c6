/*
 * Answers the Spotify provider interface from memory, with no network or app behind it. Fetches
 * return prepared lists after noting the call, and a track fetch first passes on the prepared
 * progress texts in order. Play, toggle and the setter all write the flag that the playing query
 * returns, whereas seeking and disconnecting are only recorded.
 */
#pragma once

#include "sources/spotify/spotify_source.h"

#include <QStringList>

namespace halvane::test {

// A Spotify provider that answers from its public fields and counts calls.
class FakeSpotifySource final : public SpotifySource {
public:
    QList<NetEasePlaylistSummary> playlists;
    QHash<QString, QList<LibraryTrack>> tracksByPlaylist;   // "liked" for none
    QStringList progressToReport;
    bool playing = false;
    bool playStarts = true;   // false: a play starts nowhere
    bool leftOut = false;     // the playlists were cut at a page cap
    std::optional<QString> error;

    int fetchPlaylistsCalls = 0;
    QList<std::optional<QString>> fetchedPlaylistIds;
    QStringList playedTrackIds;
    int toggleCalls = 0;
    int disconnectCalls = 0;
    QList<double> seeks;

    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override
    {
        ++fetchPlaylistsCalls;
        co_return std::as_const(playlists);   // a plain lvalue would be moved out by QCoro
    }
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString> playlistId,
                                                 std::function<void(QString)> progress) override
    {
        fetchedPlaylistIds.append(playlistId);
        for (const QString& text : std::as_const(progressToReport))
            progress(text);
        // No id means the liked list, and an id missing from the hash gives an empty list rather
        // than an error.
        co_return tracksByPlaylist.value(playlistId.value_or(kLikedPlaylistId));
    }
    QCoro::Task<bool> playTrack(QString trackId) override
    {
        playedTrackIds.append(trackId);
        // A play that does not start also clears the flag: with `playing` true and `playStarts`
        // false, the call leaves `playing` false and returns false.
        playing = playStarts;
        co_return playStarts;
    }
    bool playlistsLeftOut() const override { return leftOut; }
    QCoro::Task<> togglePlayPause() override
    {
        ++toggleCalls;
        playing = !playing;
        co_return;
    }
    void seek(double seconds) override { seeks.append(seconds); }
    // Changes no other field, so playlists, tracks and the playing state are still served
    // afterwards.
    void disconnect() override { ++disconnectCalls; }

    bool isPlaying() const override { return playing; }
    void setIsPlaying(bool value) override { playing = value; }
    std::optional<QString> lastError() const override { return error; }
    double currentTime() const override { return time; }
    double currentDuration() const override { return duration; }

    double time = 0;
    double duration = 0;
};

} // namespace halvane::test

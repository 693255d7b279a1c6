/*
 * Stands in for the platform's music library in tests: public fields hold the data, the errors and
 * the authorization, and the coroutine overrides turn them into replies. A request is first
 * recorded, then waits at a DeferredGate, and reads the answer fields only once the gate lets it
 * through. A test can therefore start a request, change a field and release it, and the reply
 * shows the change. The player has a gate of its own, so holding library requests does not hold
 * prepareToPlay().
 */
#pragma once

#include "platform/music_library_framework.h"
#include "deferred_gate.h"

#include <QStringList>

namespace halvane::test {

// The library's player as the test scripts it: its status and time are
// fields, each step may fail, and preparing may be held by a gate.
class FakeApplicationPlayer final : public ApplicationMusicPlayer {
public:
    // play() and pause() only record their call and leave this alone, so the test moves the player
    // from state to state.
    Status status = Status::stopped;
    double time = 0;
    // Without a value, the step reports no error.
    std::optional<QString> prepareError;
    std::optional<QString> playError;
    DeferredGate prepareGate;
    QStringList calls;   // "queue <id>", "prepare", "play", "pause", "time <s>"

    void setQueue(const MusicLibrarySong& song) override { calls.append(QStringLiteral("queue ") + song.id); }
    QCoro::Task<std::optional<QString>> prepareToPlay() override
    {
        calls.append(QStringLiteral("prepare"));
        // The call is recorded before the wait, so a test sees "prepare" while the step is still
        // held, and can set prepareError until it releases the gate.
        co_await prepareGate.wait();
        const std::optional<QString> error = prepareError;
        co_return error;
    }
    QCoro::Task<std::optional<QString>> play() override
    {
        calls.append(QStringLiteral("play"));
        const std::optional<QString> error = playError;
        co_return error;
    }
    void pause() override { calls.append(QStringLiteral("pause")); }
    Status playbackStatus() const override { return status; }
    double playbackTime() const override { return time; }
    void setPlaybackTime(double seconds) override
    {
        time = seconds;
        // QString::number keeps six significant digits: 83.25 is logged as "time 83.25", 12.0 as
        // "time 12" and 1234.567 as "time 1234.57".
        calls.append(QStringLiteral("time ") + QString::number(seconds));
    }
};

// One playlist of the fake library with its entries; loading the entries
// fails with `loadError` when set.
struct FakePlaylist {
    MusicLibraryPlaylist playlist;
    QList<MusicPlaylistEntry> entries;
    // Read by loadEntries() alone; the playlist itself can still be fetched.
    std::optional<QString> loadError;
};

// An in-memory music library. Answers are taken from the fields when a
// request completes; while `gate.deferring`, every request waits for the
// test to release it, so tests can finish requests out of order.
class FakeMusicLibrary final : public MusicLibraryFramework {
public:
    Authorization status = Authorization::notDetermined;
    Authorization answer = Authorization::denied;   // what a request answers (and the status becomes)
    int authorizationRequests = 0;

    // fetchRecentSongs() cuts from the front and sorts nothing, so the test must keep this order
    // itself.
    QList<MusicLibrarySong> songs;   // newest added first
    QList<FakePlaylist> playlists;
    // Fails both the list and the single lookup, but not loadEntries(), which has an error for
    // each playlist.
    std::optional<QString> playlistsError;
    std::optional<QString> songsError;
    std::optional<QString> songLookupError;
    QStringList requests;   // "playlists 200", "playlist <id>", "entries <id>", "songs 1000", "song <id>"

    // One queue for all library requests, in the order they reached it: the index given to
    // release() counts across the different kinds.
    DeferredGate gate;
    FakeApplicationPlayer player;

    Authorization authorizationStatus() const override { return status; }
    QCoro::Task<Authorization> requestAuthorization() override
    {
        ++authorizationRequests;
        co_await gate.wait();
        // The status changes only after the gate, so authorizationStatus() gives the old value
        // while a request is held.
        status = answer;
        const Authorization result = status;
        co_return result;
    }
    QCoro::Task<MusicLibraryResult<QList<MusicLibraryPlaylist>>> fetchPlaylists(int limit) override
    {
        requests.append(QStringLiteral("playlists %1").arg(limit));
        co_await gate.wait();
        if (playlistsError)
            co_return MusicLibraryResult<QList<MusicLibraryPlaylist>>::failure(*playlistsError);
        QList<MusicLibraryPlaylist> found;
        for (const FakePlaylist& p : std::as_const(playlists))
            found.append(p.playlist);
        // With three playlists, a limit of 200 returns all three and a limit of 2 the first two.
        co_return MusicLibraryResult<QList<MusicLibraryPlaylist>>::success(found.mid(0, limit));
    }
    QCoro::Task<MusicLibraryResult<std::optional<MusicLibraryPlaylist>>> fetchPlaylist(QString id) override
    {
        requests.append(QStringLiteral("playlist ") + id);
        co_await gate.wait();
        if (playlistsError)
            co_return MusicLibraryResult<std::optional<MusicLibraryPlaylist>>::failure(*playlistsError);
        // An unknown id is a success with no value, not a failure. With duplicate ids the first
        // playlist wins.
        std::optional<MusicLibraryPlaylist> found;
        for (const FakePlaylist& p : std::as_const(playlists)) {
            if (p.playlist.id == id && !found)
                found = p.playlist;
        }
        co_return MusicLibraryResult<std::optional<MusicLibraryPlaylist>>::success(found);
    }
    QCoro::Task<MusicLibraryResult<QList<MusicPlaylistEntry>>> loadEntries(MusicLibraryPlaylist playlist) override
    {
        requests.append(QStringLiteral("entries ") + playlist.id);
        co_await gate.wait();
        // Looks the playlist up again by id after the wait instead of trusting the copy passed in,
        // so one removed while the request was held ends in "deleted".
        for (const FakePlaylist& p : std::as_const(playlists)) {
            if (p.playlist.id != playlist.id)
                continue;
            if (p.loadError)
                co_return MusicLibraryResult<QList<MusicPlaylistEntry>>::failure(*p.loadError);
            co_return MusicLibraryResult<QList<MusicPlaylistEntry>>::success(p.entries);
        }
        co_return MusicLibraryResult<QList<MusicPlaylistEntry>>::failure(QStringLiteral("deleted"));
    }
    QCoro::Task<MusicLibraryResult<QList<MusicLibrarySong>>> fetchRecentSongs(int limit) override
    {
        requests.append(QStringLiteral("songs %1").arg(limit));
        co_await gate.wait();
        if (songsError)
            co_return MusicLibraryResult<QList<MusicLibrarySong>>::failure(*songsError);
        co_return MusicLibraryResult<QList<MusicLibrarySong>>::success(songs.mid(0, limit));
    }
    QCoro::Task<MusicLibraryResult<std::optional<MusicLibrarySong>>> fetchSong(QString id) override
    {
        requests.append(QStringLiteral("song ") + id);
        co_await gate.wait();
        if (songLookupError)
            co_return MusicLibraryResult<std::optional<MusicLibrarySong>>::failure(*songLookupError);
        // Same rule as for playlists: a missing song is an empty success, and songLookupError is
        // separate from the songsError of the list.
        std::optional<MusicLibrarySong> found;
        for (const MusicLibrarySong& song : std::as_const(songs)) {
            if (song.id == id && !found)
                found = song;
        }
        co_return MusicLibraryResult<std::optional<MusicLibrarySong>>::success(found);
    }
    ApplicationMusicPlayer& applicationPlayer() override { return player; }
};

} // namespace halvane::test

/*
 * Stands in for the music providers, shelf, artwork, lyrics, cover search, system media and flip
 * sounds that a controller talks to. The fakes share one pattern: a call is logged in a public
 * list, and the answer comes from a public field the test sets or is a fixed neutral value. Work
 * that would finish later does not finish by itself: the completion is stored, or the coroutine is
 * held, until the test releases it. A test can thus change the track or the state between a
 * request and its answer.
 */
#pragma once

#include "playback/flip_sounds.h"
#include "playback/library_shelf.h"
#include "playback/live_cover_search.h"
#include "playback/now_playing_artwork.h"
#include "playback/synced_lyrics_source.h"
#include "library/system_now_playing.h"
#include "sources/apple_music/apple_music_source.h"
#include "support/fake_local_music_source.h"
#include "sources/spotify/spotify_source.h"

#include <QMutex>
#include <QStringList>

#include <qcoro/qcorotimer.h>
#include <QTimer>

namespace halvane::test {

struct FakeShelf final : LibraryShelf {
    LibraryBackend backend() const override { return currentBackend; }
    QList<RecordAlbumItem> filteredItems() const override { return items; }
    std::optional<QString> playingAlbumId() const override { return albumId; }
    // Logs the fallback but not the albums, so fallback 3 reads "next 3", and answers index 0
    // whatever the list holds, even when it is empty.
    std::optional<int> playNext(const QList<RecordAlbumItem>&, int fallback) override
    {
        calls.append(QStringLiteral("next %1").arg(fallback));
        return 0;
    }
    std::optional<int> playPrevious(const QList<RecordAlbumItem>&, int fallback) override
    {
        calls.append(QStringLiteral("previous %1").arg(fallback));
        return 0;
    }

    LibraryBackend currentBackend = LibraryBackend::appleMusic;
    QList<RecordAlbumItem> items;
    std::optional<QString> albumId;
    QStringList calls;
};

// A provider toggle that finishes only when the test lets it.
struct PendingToggle {
    bool started = false;
    std::function<void()> finish;
    // Runs up to the wait at once, so `started` is already true when the caller gets its task
    // back. `playing` is held by reference across the wait and flips only after it, so its owner
    // must outlive the task.
    QCoro::Task<> run(bool& playing)
    {
        started = true;
        QTimer gate;
        gate.setSingleShot(true);
        // Restarting the timer at 0 ms makes it fire on the next pass of the event loop, so the
        // test must process events after calling finish(). The timer lives in this coroutine:
        // finish() may be called only while the toggle is held.
        finish = [&gate] { gate.start(0); };
        gate.start(std::chrono::hours(1));   // held until finish() or the end of the test
        // The timer must be running by now, since awaiting an inactive one would not wait for
        // anything.
        co_await gate;
        playing = !playing;
    }
};

struct FakeAppleMusic final : AppleMusicSource {
    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override { co_return {}; }
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString>) override { co_return {}; }
    bool isAuthorized() const override { return true; }
    std::optional<QString> lastError() const override { return std::nullopt; }
    // Notes the id without touching `playing`; a test that wants the provider to be playing sets
    // the flag itself.
    QCoro::Task<> playTrack(QString id) override
    {
        played.append(id);
        co_return;
    }
    void pause() override { playing = false; }
    QCoro::Task<> togglePlayPause() override { return toggle.run(playing); }
    void seek(double seconds) override { seeks.append(seconds); }
    bool isPlaying() const override { return playing; }
    QString currentSongTitle() const override { return title; }
    QString currentArtistName() const override { return artist; }
    QString currentAlbumTitle() const override { return album; }
    std::optional<QString> currentArtworkURL() const override { return artworkURL; }
    double currentDuration() const override { return duration; }
    double currentTime() const override { return time; }

    PendingToggle toggle;
    bool playing = false;
    QString title, artist, album;
    std::optional<QString> artworkURL;
    double duration = 0, time = 0;
    QStringList played;
    QList<double> seeks;
};

struct FakeSpotify final : SpotifySource {
    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override { co_return {}; }
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString>, std::function<void(QString)>) override
    {
        co_return {};
    }
    void disconnect() override {}
    void setIsPlaying(bool value) override { playing = value; }
    std::optional<QString> lastError() const override { return std::nullopt; }
    // Reports success at once, yet `playing` changes only through setIsPlaying, a finished toggle
    // or the test.
    QCoro::Task<bool> playTrack(QString id) override
    {
        played.append(id);
        co_return true;
    }
    bool playlistsLeftOut() const override { return false; }
    QCoro::Task<> togglePlayPause() override { return toggle.run(playing); }
    void seek(double seconds) override { seeks.append(seconds); }
    bool isPlaying() const override { return playing; }
    double currentTime() const override { return 0; }
    double currentDuration() const override { return 0; }

    PendingToggle toggle;
    bool playing = false;
    QStringList played;
    QList<double> seeks;
};

struct FakeArtwork final : NowPlayingArtwork {
    // Gives a null image, so code that needs a picture gets none from here; `cover` is handed out
    // by loadedCover alone.
    QImage coverImage(const TrackInfo& track) override
    {
        asked.append(track.id);
        return {};
    }
    QColor averageColor(const QImage&, const QColor& fallback) override { return fallback; }
    // The log joins both arguments as "address|key". The same `cover` is given for any address,
    // and while it is unset the answer is that nothing is loaded yet.
    std::optional<QImage> loadedCover(const QString& address, const QString& key) override
    {
        loads.append(address + u'|' + key);
        return cover;
    }
    // Tells listeners that artwork changed; set `cover` first if they are to find it when they ask
    // again.
    void announce() { Q_EMIT revisionChanged(); }

    std::optional<QImage> cover;
    QStringList asked;
    QStringList loads;
};

struct FakeLyrics final : SyncedLyricsSource {
    // The n-th completion belongs to the n-th requested id. Calling one leaves it in the list, so
    // a test can answer out of order or answer late.
    void fetchLyrics(const TrackInfo& track, std::function<void(QList<LyricLine>)> completion) override
    {
        requested.append(track.id);
        completions.append(std::move(completion));
    }
    QStringList requested;
    QList<std::function<void(QList<LyricLine>)>> completions;
};

struct FakeCoverSearch final : LiveCoverSearch {
    // Only the title is logged. Nothing is found or refused until the test calls the stored
    // completion, with a URL or with nullopt.
    void coverForLiveTrack(const QString& title, const QString&, const QString&,
                           std::function<void(std::optional<QUrl>)> completion) override
    {
        searched.append(title);
        pending.append(std::move(completion));
    }
    QStringList searched;
    QList<std::function<void(std::optional<QUrl>)>> pending;
};

struct FakeSystemMedia final : SystemNowPlaying {
    bool isAvailable() const override { return available; }
    void send(const QStringList& arguments) override { sent.append(arguments); }
    // Replies are used up in order, but the last one stays: with A and B queued, four fetches give
    // A, B, B, B. An empty queue reads as nothing playing. The lock lets a worker fetch while the
    // test thread changes the replies through reply().
    std::optional<LiveTrack> fetchNowPlaying() override
    {
        QMutexLocker lock(&mutex);
        ++fetches;
        if (!replies.isEmpty())
            return replies.size() > 1 ? replies.takeFirst() : replies.first();
        return std::nullopt;
    }
    // Replaces the whole queue, so this becomes the answer of every later fetch; nullopt makes a
    // queue of one "nothing playing" reply.
    void reply(std::optional<LiveTrack> live)
    {
        QMutexLocker lock(&mutex);
        replies = {live};
    }

    bool available = true;
    QList<QStringList> sent;
    // Guards `replies` and `fetches` inside the two methods above; a test that touches those
    // fields directly while a worker may fetch has to take it too.
    QMutex mutex;
    QList<std::optional<LiveTrack>> replies;
    int fetches = 0;
};

struct FakeFlipSounds final : FlipSounds {
    void playFlip(bool rapid, float volume) override { flips.append({rapid, volume}); }
    void playSettle(float volume) override { settles.append(volume); }
    QList<std::pair<bool, float>> flips;
    QList<float> settles;
};

} // namespace halvane::test

/*
 * Drives the local music provider with fake players, a recording host and a scheduler moved by
 * hand, then compares what provider, player and controller show. A track's id leads to its file,
 * play() makes a player for it, and a repeating tick copies the player's state and position into
 * the provider and on to the host. Time stands still until tick() is called, so a position set on
 * a fake player shows up after the next tick. Lyrics are read on pool threads and come back
 * through the event loop. The last test uses the platform's player and real time instead.
 */
#include "audio_fixtures.h"
#include "local_music_fixture.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <sys/stat.h>
#include <limits>

using namespace halvane;
using namespace halvane::test;

namespace {

class LocalPlaybackTest : public LocalMusicTest {
protected:
    // The id comes from the path and the title from the file name without its suffix, so
    // "A/broken.mp3" is titled "broken", which the error messages quote. The duration is what the
    // track claims; nothing is read from the file.
    LibraryTrack trackFor(const QString& path, double duration = 200)
    {
        LibraryTrack track;
        track.id = LocalTrackBuilder::trackId(path);
        track.title = QFileInfo(path).completeBaseName();
        track.artist = QStringLiteral("歌手");
        track.albumName = QStringLiteral("专辑");
        track.duration = duration;
        track.coverURL = QStringLiteral("file:///covers/a.jpg");
        return track;
    }

    // The album name doubles as the record's id, which is why a request to play this record shows
    // up in the host as "专辑" with track index 0.
    RecordAlbumItem recordOf(const LibraryTrack& track)
    {
        RecordAlbumItem item;
        item.id = track.albumName;
        item.tracks = {track};
        return item;
    }

    // One advance over several intervals still runs the tick once per interval: tick(4) leaves
    // four positions in the host.
    void tick(int times = 1) { scheduler.advance(LocalMusicLibraryProvider::kProgressIntervalMs * times); }

    // Built after the base fixture and destroyed before it, so the provider does not outlive the
    // host, scheduler and players it works with.
    std::unique_ptr<LocalMusicLibraryProvider> provider = makeProvider();
};

} // namespace

TEST_F(LocalPlaybackTest, AFileGoneOrUnreadableStopsWhatPlayedAndIsShownNotPlaying)
{
    const QString song = touch(QStringLiteral("A/song.mp3"));
    // A folder, or a pipe, where the file was: it cannot be played.
    const QString folder = musicDir(QStringLiteral("A/folder.mp3"));
    const QString pipe = home.path() + QStringLiteral("/Music/A/pipe.mp3");
    // No writer ever opens this pipe, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QString path;
        QString title;
        QString message;
    };
    // A path with nothing there gets its own message; a path that exists but is no regular file
    // gets the other one. Both end in the track's title, not its path.
    const Case cases[] = {
        {home.path() + QStringLiteral("/Music/A/gone.mp3"), QStringLiteral("消失的歌"),
         QStringLiteral("找不到本地音频文件：消失的歌")},
        {folder, QStringLiteral("文件夹"), QStringLiteral("无法播放本地音频文件：文件夹")},
        {pipe, QStringLiteral("管道"), QStringLiteral("无法播放本地音频文件：管道")},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        provider->play(trackFor(song));
        // Set by hand, so that the check for false further down can pass only if the failed play()
        // cleared it.
        host.controllerPlaying = true;
        // The pointer turns null when the player is destroyed, so the check below accepts a player
        // that was released as well as one that merely stopped.
        QPointer<FakeMediaPlayer> playing = players.last();
        ASSERT_TRUE(playing);

        LibraryTrack next = trackFor(c.path);
        next.title = c.title;
        provider->play(next);
        EXPECT_EQ(provider->lastError(), c.message);
        EXPECT_EQ(host.messages, QStringList{c.message});
        // What played before stops; the track stepped to is shown, not playing.
        EXPECT_TRUE(!playing || playing->state() != MediaPlayer::State::playing) << c.title.toStdString();
        EXPECT_FALSE(players.last());
        EXPECT_FALSE(provider->isPlaying());
        EXPECT_FALSE(host.controllerPlaying);
        EXPECT_EQ(provider->currentTrackId(), next.id);
        EXPECT_EQ(provider->currentSongTitle(), c.title);
        EXPECT_EQ(provider->currentTime(), 0);
        // A tick still running after the failure would get four chances to raise the playing flag
        // again.
        tick(4);
        EXPECT_FALSE(provider->isPlaying());
    }

    // Ids that are not local files, or relative paths, never reach a player.
    const qsizetype made = players.made.size();
    for (const QString& id : {QStringLiteral("12345"), QStringLiteral("local-file://Music/A/song.mp3")}) {
        LibraryTrack other = trackFor(song);
        // The rest of the track stays playable, so the id alone decides that no player is made.
        other.id = id;
        provider->play(other);
        EXPECT_EQ(players.made.size(), made) << id.toStdString();
        EXPECT_FALSE(provider->isPlaying());
    }
}

TEST_F(LocalPlaybackTest, PlayingPublishesTheTrackAndTheTickMirrorsIntoTheController)
{
    const QString song = touch(QStringLiteral("A/song.flac"));
    // Attached before play(), so that the single change from stopped to playing is counted, and
    // the ticks that confirm it are seen to add none.
    QSignalSpy playingChanged(provider.get(), &LocalMusicLibraryProvider::isPlayingChanged);
    provider->play(trackFor(song, 0));   // not scanned: found by its id and remembered
    FakeMediaPlayer* player = players.last();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->source(), QUrl::fromLocalFile(song));
    EXPECT_EQ(player->playCalls, 1);
    EXPECT_EQ(provider->fileURL(LocalTrackBuilder::trackId(song)), QUrl::fromLocalFile(song));
    EXPECT_TRUE(provider->isPlaying());
    EXPECT_EQ(provider->currentSongTitle(), QStringLiteral("song"));
    EXPECT_EQ(provider->currentArtistName(), QStringLiteral("歌手"));
    EXPECT_EQ(provider->currentAlbumTitle(), QStringLiteral("专辑"));
    EXPECT_EQ(provider->currentArtworkURL(), QStringLiteral("file:///covers/a.jpg"));
    EXPECT_DOUBLE_EQ(provider->currentDuration(), 1);   // at least one second until the file tells

    player->setDuration(180.5);
    player->setPosition(12.25);
    tick(4);
    EXPECT_DOUBLE_EQ(provider->currentTime(), 12.25);
    EXPECT_DOUBLE_EQ(provider->currentDuration(), 180.5);
    // The position is written on each tick although it did not move in between, unlike the playing
    // flag below.
    EXPECT_EQ(host.positions.size(), 4);
    EXPECT_DOUBLE_EQ(host.positions.last(), 12.25);
    EXPECT_TRUE(host.controllerPlaying);
    EXPECT_EQ(host.controllerPlayingWrites, 1);   // written on change only
    EXPECT_EQ(playingChanged.count(), 1);

    // The player paused on its own: the next tick follows it.
    player->pause();
    // A position that is not a number must not reach the clock: the tick takes over the pause but
    // keeps the last good time, 12.25.
    player->setPosition(std::numeric_limits<double>::quiet_NaN());
    tick();
    EXPECT_FALSE(provider->isPlaying());
    EXPECT_FALSE(host.controllerPlaying);
    EXPECT_DOUBLE_EQ(provider->currentTime(), 12.25);

    // Another source is active: the provider follows, the controller is left alone.
    host.localActive = false;
    player->play();
    player->setPosition(20);
    tick();
    EXPECT_TRUE(provider->isPlaying());
    EXPECT_FALSE(host.controllerPlaying);
    // Four ticks while playing and the one that noticed the pause make five; the tick under
    // another source added none.
    EXPECT_EQ(host.positions.size(), 5);
}

TEST_F(LocalPlaybackTest, PausedNothingTicksAndPlayingAgainFollowsThePosition)
{
    const QString song = touch(QStringLiteral("A/song.flac"));
    // Other work may already be pending, so the counts below are compared with this one and not
    // with zero.
    const int idle = scheduler.pendingCount();
    provider->play(trackFor(song));
    FakeMediaPlayer* player = players.last();
    ASSERT_TRUE(player);
    EXPECT_EQ(scheduler.pendingCount(), idle + 1);

    provider->togglePlayPause();
    // The count is checked after one more interval, so it does not matter whether pausing cancels
    // the pending tick or lets it run out.
    tick();
    EXPECT_FALSE(provider->isPlaying());
    EXPECT_EQ(scheduler.pendingCount(), idle);
    const qsizetype written = host.positions.size();
    tick(8);
    EXPECT_EQ(host.positions.size(), written);

    provider->togglePlayPause();
    // Resuming has to schedule the tick again by itself; without it the position set next would
    // never be picked up.
    EXPECT_EQ(scheduler.pendingCount(), idle + 1);
    player->setPosition(30);
    tick();
    EXPECT_DOUBLE_EQ(provider->currentTime(), 30);
    EXPECT_DOUBLE_EQ(host.positions.last(), 30);
    EXPECT_TRUE(host.controllerPlaying);
}

TEST_F(LocalPlaybackTest, SeekIsClampedIntoTheTrack)
{
    const QString song = touch(QStringLiteral("A/song.mp3"));
    provider->play(trackFor(song, 200));
    FakeMediaPlayer* player = players.last();
    const double inf = std::numeric_limits<double>::infinity();
    // Each value has to arrive clamped in three places: the provider's clock, the player and the
    // controller. NaN needs its own row because comparisons with it are false, so a plain clamp
    // would pass it through; here it becomes 0, while infinity becomes the length, 200.
    const struct {
        double asked;
        double expected;
    } cases[] = {{500, 200}, {-3, 0}, {std::nan(""), 0}, {inf, 200}, {-inf, 0}, {42.5, 42.5}};
    for (const auto& c : cases) {
        provider->seek(c.asked);
        EXPECT_DOUBLE_EQ(provider->currentTime(), c.expected) << c.asked;
        EXPECT_DOUBLE_EQ(player->seeks.last(), c.expected) << c.asked;
        EXPECT_DOUBLE_EQ(host.positions.last(), c.expected) << c.asked;
    }

    // Without a player or a file length the upper bound is one second.
    provider->stopPlayback();
    // A provider that has played nothing is used because the stopped one has already known a track
    // of 200 seconds. The seek to 30 therefore ends at 1.
    auto fresh = makeProvider();
    fresh->seek(30);
    EXPECT_DOUBLE_EQ(fresh->currentTime(), 1);
}

// Without a player the toggle has three outcomes: nothing when there are no records, a request to
// the host for the first record when the playing id is not on the shelf, and direct playback when
// it is.
TEST_F(LocalPlaybackTest, ToggleWithoutAPlayerAsksTheStore)
{
    const QString song = touch(QStringLiteral("A/song.mp3"));
    const LibraryTrack track = trackFor(song);
    const LibraryTrack other = trackFor(touch(QStringLiteral("B/other.mp3")));

    provider->togglePlayPause();   // empty shelf: nothing
    EXPECT_TRUE(players.made.isEmpty());
    EXPECT_TRUE(host.playTrackCalls.isEmpty());

    host.items = {recordOf(other)};
    host.playingId = track.id;   // no longer on the shelf
    provider->togglePlayPause();
    EXPECT_TRUE(players.made.isEmpty());
    EXPECT_EQ(host.playTrackCalls, (QList<std::pair<QString, int>>{{QStringLiteral("专辑"), 0}}));

    // The wanted track comes second, so the source checked below shows that it was picked by the
    // playing id and not by its place on the shelf.
    host.shelf = {other, track};
    provider->togglePlayPause();
    ASSERT_EQ(players.made.size(), 1);
    EXPECT_EQ(players.last()->source(), QUrl::fromLocalFile(song));

    // With a player: pause and resume, mirrored into the controller.
    provider->togglePlayPause();
    EXPECT_FALSE(provider->isPlaying());
    EXPECT_EQ(players.last()->state(), MediaPlayer::State::paused);
    EXPECT_FALSE(host.controllerPlaying);
    provider->togglePlayPause();
    EXPECT_TRUE(provider->isPlaying());
    EXPECT_TRUE(host.controllerPlaying);

    host.controllerPlaying = true;
    provider->pause();
    EXPECT_FALSE(provider->isPlaying());
    EXPECT_FALSE(host.controllerPlaying);
}

TEST_F(LocalPlaybackTest, EndOfFileAdvancesThroughTheStoreOnlyWhileLocalIsActive)
{
    const QString song = touch(QStringLiteral("A/song.mp3"));
    host.items = {recordOf(trackFor(song)), recordOf(trackFor(song))};
    provider->play(trackFor(song));
    players.last()->finish();
    // Gives signals queued by the player a chance to be delivered before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(provider->isPlaying());
    // The 2 matches the two records placed in host.items above.
    EXPECT_EQ(host.playNextCalls, (QList<std::pair<int, int>>{{2, 0}}));

    provider->play(trackFor(song));
    host.localActive = false;   // the user switched sources
    players.last()->finish();
    QCoreApplication::processEvents();
    // With another source active the end of the file changes nothing here: the flag stays set, and
    // the list still holds just the request from before.
    EXPECT_TRUE(provider->isPlaying());
    EXPECT_EQ(host.playNextCalls.size(), 1);

    // Each file gets a new player; the replaced one is released.
    EXPECT_FALSE(players.made.first());
}

// Unlike a missing file, this one exists and is regular, so a player is made and the failure
// arrives later, from the player itself.
TEST_F(LocalPlaybackTest, AFileThatFailsToPlayIsReported)
{
    const QString song = touch(QStringLiteral("A/broken.mp3"), "not audio");
    host.controllerPlaying = true;
    provider->play(trackFor(song));
    // The player's own text is not shown to the user; the message is built from the track's title.
    players.last()->fail(QStringLiteral("Could not open file"));
    QCoreApplication::processEvents();
    EXPECT_EQ(provider->lastError(), QStringLiteral("无法播放本地音频文件：broken"));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("无法播放本地音频文件：broken")});
    EXPECT_FALSE(provider->isPlaying());
    EXPECT_FALSE(host.controllerPlaying);
    tick(4);   // the tick is stopped: nothing claims it plays again
    EXPECT_FALSE(provider->isPlaying());
}

TEST_F(LocalPlaybackTest, StoppingDropsThePlayer)
{
    const QString song = touch(QStringLiteral("A/song.mp3"));
    addFolders(*provider, {musicDir(QStringLiteral("A"))});
    provider->play(trackFor(song));
    players.last()->setPosition(30);
    tick();
    // Resetting the library has to stop playback too, yet the title stays readable afterwards. Had
    // the tick survived, the position of 30 could come back in the four intervals below.
    provider->resetLibrary();
    EXPECT_FALSE(players.last());   // released
    EXPECT_FALSE(provider->isPlaying());
    EXPECT_DOUBLE_EQ(provider->currentTime(), 0);
    EXPECT_EQ(provider->currentSongTitle(), QStringLiteral("song"));
    tick(4);
    EXPECT_DOUBLE_EQ(provider->currentTime(), 0);
}

TEST_F(LocalPlaybackTest, TheFilesLyricsAreAttachedToTheNowPlayingTrack)
{
    const QString first = touch(QStringLiteral("A/first.mp3"));
    const QString second = touch(QStringLiteral("A/second.mp3"));
    lyricsAnswer = QList<LyricLine>{{0, 0, QStringLiteral("line")}};

    provider->play(trackFor(first, 120));
    // Waiting this way keeps the event loop running, which the result needs to get from the
    // reading thread to the host.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.lyrics.has_value(); }, 5000));
    EXPECT_EQ(host.lyrics->first().text, QStringLiteral("line"));
    {
        // The requests are recorded on the reading thread. The lock ends with this block, since
        // holding it into the next play() would stall the second read.
        QMutexLocker lock(&lyricsMutex);
        ASSERT_EQ(lyricsRequests.size(), 1);
        EXPECT_EQ(lyricsRequests[0], (std::pair<QString, double>{first, 120}));
    }

    // The controller shows no track: nothing is stored.
    host.lyrics.reset();
    host.hasTrack = false;
    provider->play(trackFor(second, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { QMutexLocker lock(&lyricsMutex); return lyricsRequests.size() == 2; }, 5000));
    // The order matters: first the read must finish, then its result must be delivered. Only after
    // both does an empty host.lyrics prove that the result was dropped.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.lyrics);
    QMutexLocker lock(&lyricsMutex);
    EXPECT_DOUBLE_EQ(lyricsRequests[1].second, 1);   // the duration play started with
}

TEST_F(LocalPlaybackTest, ALateLyricsResultForAnEarlierTrackIsDropped)
{
    const QString first = touch(QStringLiteral("A/first.mp3"));
    const QString second = touch(QStringLiteral("A/second.mp3"));
    // Starts with nothing to acquire, so the first track's read blocks until the test releases it,
    // well after the second result has arrived. It is declared before the provider and so outlives
    // it.
    QSemaphore firstMayAnswer;
    auto dependencies = LocalMusicLibraryProvider::Dependencies{};
    dependencies.readLyrics = [&](const QString& path, double) -> std::optional<QList<LyricLine>> {
        if (path == first)
            firstMayAnswer.acquire();
        // The answer carries the file's name, which tells the two results apart.
        return QList<LyricLine>{{0, 0, QFileInfo(path).completeBaseName()}};
    };
    dependencies.makePlayer = players.factory();
    dependencies.host = &host;
    LocalMusicLibraryProvider target(*preferences, scheduler, std::move(dependencies));

    target.play(trackFor(first));
    target.play(trackFor(second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.lyrics.has_value(); }, 5000));
    EXPECT_EQ(host.lyrics->first().text, QStringLiteral("second"));
    // Must come before waitForDone(), which would otherwise wait for ever on the blocked read.
    firstMayAnswer.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.lyrics->first().text, QStringLiteral("second"));
}

TEST_F(LocalPlaybackTest, AGeneratedWavPlaysThroughThePlatformPlayer)
{
    const QString wav = touch(QStringLiteral("Real/tone.wav"), test::audio::wavStream(1.5));
    LocalMusicLibraryProvider::Dependencies dependencies;
    dependencies.makePlayer = &MediaPlayer::create;
    dependencies.host = &host;
    // The fixture's manual scheduler moves only when told to, while this player runs in real time,
    // so the provider gets the system's scheduler.
    LocalMusicLibraryProvider real(*preferences, Scheduler::system(), std::move(dependencies));

    // The track claims 10 seconds but the file holds 1.5: the claim is shown at first, and the
    // file's own length replaces it once the player knows it.
    real.play(trackFor(wav, 10));
    EXPECT_DOUBLE_EQ(real.currentDuration(), 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(real.currentDuration() - 1.5) < 0.05; }, 10000))
        << real.currentDuration();
    EXPECT_FALSE(real.lastError());
}

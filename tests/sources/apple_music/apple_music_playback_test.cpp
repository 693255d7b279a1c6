/*
 * Checks how the provider plays a track on one of two engines, the built-in player or the Music
 * app driven by scripts. A play looks the id up, publishes the song's fields, starts an engine and
 * may later hand over to the Music app if that start failed. The fakes record calls and scripts in
 * order, and most tests clear those lists just before the step they measure. Gates and held
 * scripts keep a play suspended, so a test can choose which of two plays ends first. The delayed
 * checks run when the manual scheduler is advanced.
 */
#include "apple_music_fixture.h"

#include "sources/apple_music/music_app_scripts.h"
#include "support/log_capture.h"

#include <qcoro/qcorotask.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace halvane;
using namespace halvane::test;
using Engine = AppleMusicPlaybackEngine;
using Status = ApplicationMusicPlayer::Status;

namespace {

// A fragment of the script that finds and plays a track. It serves both as the key for the fake's
// reply and for counting the lookups sent.
const QString kLookup = QStringLiteral("play targetTrack with once");
const QString kPauseScript = QStringLiteral("if application \"Music\" is running then tell application \"Music\" to pause");
const QString kStateScript = QStringLiteral("tell application \"Music\" to return (player state as text)");
const QString kNoMatch = QStringLiteral("未在「音乐」资料库中匹配到该曲目，请检查自动化权限或点右上角刷新唱片。");

LibraryTrack shelfTrack(const QString& id, const QString& title)
{
    // Each text and the duration differ from those of librarySong(), so a check shows whether a
    // value came from the library or from the shelf.
    return {id, 0, title, QStringLiteral("Shelf Artist"), QStringLiteral("Shelf Album::Shelf Artist"),
            QStringLiteral("Shelf Album"), 250, QStringLiteral("https://cover.example/shelf.jpg"),
            QStringLiteral("Lossless"), 0, GenreShelf::pop};
}

} // namespace

class AppleMusicPlaybackTest : public AppleMusicTest {
protected:
    AppleMusicPlaybackTest()
    {
        // The s ids exist in the library and the t ids only on the shelf. That is how the tests
        // choose an engine: s1 goes to the built-in player, t1 to the Music app.
        library.songs = {librarySong(QStringLiteral("s1"), QStringLiteral("One")),
                         librarySong(QStringLiteral("s2"), QStringLiteral("Two"))};
        store.tracks = {shelfTrack(QStringLiteral("t1"), QStringLiteral("Shelf One")),
                        shelfTrack(QStringLiteral("t2"), QStringLiteral("Shelf Two"))};
        // Lookups succeed unless a test sets another reply.
        musicApp.answer(kLookup, QStringLiteral("ok"));
    }

    void play(const QString& id) { QCoro::waitFor(provider().playTrack(id)); }
    int scriptsWith(const QString& fragment) const
    {
        return int(std::count_if(musicApp.scripts.cbegin(), musicApp.scripts.cend(),
                                 [&](const QString& s) { return s.contains(fragment); }));
    }
};

TEST_F(AppleMusicPlaybackTest, ALibrarySongPlaysOnTheBuiltInPlayerAndIsPublished)
{
    play(QStringLiteral("s1"));   // not in the song map yet: looked up by id
    EXPECT_EQ(library.requests, QStringList{QStringLiteral("song s1")});
    EXPECT_EQ(library.player.calls, (QStringList{QStringLiteral("queue s1"), QStringLiteral("prepare"),
                                                 QStringLiteral("play")}));
    EXPECT_EQ(provider().activeEngine(), Engine::builtIn);
    EXPECT_EQ(provider().currentSongTitle(), QStringLiteral("One"));
    EXPECT_EQ(provider().currentArtistName(), QStringLiteral("Artist"));
    EXPECT_EQ(provider().currentAlbumTitle(), QStringLiteral("Album"));
    EXPECT_EQ(provider().currentDuration(), 200);
    // The provider fills the template's {w} and {h} with 800 each.
    EXPECT_EQ(provider().currentArtworkURL(), QStringLiteral("https://art.example/s1/800x800.jpg"));
    EXPECT_EQ(provider().externalTrackTitle(), QStringLiteral("One"));
    EXPECT_EQ(provider().currentTime(), 0);
    EXPECT_TRUE(provider().isPlaying());
    EXPECT_EQ(provider().lastError(), std::nullopt);
    EXPECT_TRUE(musicApp.scripts.isEmpty());

    // A song of the last library read is not looked up again.
    QCoro::waitFor(provider().fetchTracks(std::nullopt));
    library.requests.clear();
    play(QStringLiteral("s2"));
    EXPECT_TRUE(library.requests.isEmpty());
    EXPECT_EQ(provider().currentSongTitle(), QStringLiteral("Two"));
}

TEST_F(AppleMusicPlaybackTest, MetadataComesFromTheSongThenTheShelfTrack)
{
    // Known only to the store: the Music app plays it, with the shelf's fields.
    play(QStringLiteral("t1"));
    EXPECT_EQ(provider().activeEngine(), Engine::musicApp);
    EXPECT_EQ(provider().currentSongTitle(), QStringLiteral("Shelf One"));
    EXPECT_EQ(provider().currentArtistName(), QStringLiteral("Shelf Artist"));
    EXPECT_EQ(provider().currentAlbumTitle(), QStringLiteral("Shelf Album"));
    EXPECT_EQ(provider().currentDuration(), 250);
    EXPECT_EQ(provider().currentArtworkURL(), QStringLiteral("https://cover.example/shelf.jpg"));
    EXPECT_EQ(scriptsWith(QStringLiteral("whose name is \"Shelf One\" and artist is \"Shelf Artist\" and album is \"Shelf Album\"")), 1);

    // A bare song without a shelf track: its title stands for the album, 210 s.
    MusicLibrarySong bare;
    // Album, duration and artwork are left unset, so the checks below show the provider's own
    // defaults.
    bare.id = QStringLiteral("s3");
    bare.title = QStringLiteral("Bare");
    library.songs.append(bare);
    play(QStringLiteral("s3"));
    EXPECT_EQ(provider().currentAlbumTitle(), QStringLiteral("Bare"));
    EXPECT_EQ(provider().currentDuration(), 210);
    EXPECT_EQ(provider().currentArtworkURL(), std::nullopt);

    // The same bare song with a shelf track: the shelf fills the gaps.
    store.tracks.append(shelfTrack(QStringLiteral("s3"), QStringLiteral("Shelf Title")));
    play(QStringLiteral("s3"));
    // Each field is settled on its own: the song's title stays ahead of the shelf's, while the
    // missing album, duration and artwork come from the shelf. The 210 s default gives way to 250.
    EXPECT_EQ(provider().currentSongTitle(), QStringLiteral("Bare"));
    EXPECT_EQ(provider().currentAlbumTitle(), QStringLiteral("Shelf Album"));
    EXPECT_EQ(provider().currentDuration(), 250);
    EXPECT_EQ(provider().currentArtworkURL(), QStringLiteral("https://cover.example/shelf.jpg"));
}

TEST_F(AppleMusicPlaybackTest, AnUnknownIdReportsNotFoundAndTouchesNothing)
{
    play(QStringLiteral("s1"));
    // Cleared so that the list checked below holds only what the failed play did.
    library.player.calls.clear();
    play(QStringLiteral("nowhere"));
    // Only the error changes. A failed lookup must not stop or relabel the song that is already
    // playing.
    EXPECT_EQ(provider().lastError(), QStringLiteral("未找到对应曲目，请点右上角刷新唱片。"));
    EXPECT_TRUE(provider().isPlaying());   // keeps its value
    EXPECT_EQ(provider().currentSongTitle(), QStringLiteral("One"));
    EXPECT_EQ(provider().activeEngine(), Engine::builtIn);
    EXPECT_TRUE(library.player.calls.isEmpty());
    EXPECT_TRUE(musicApp.scripts.isEmpty());
}

TEST_F(AppleMusicPlaybackTest, OnlyTheNewestOfTwoQuickPlaysGoesOn)
{
    // Lookups now wait at the gate, so both plays are under way before either has its song.
    library.gate.deferring = true;
    // In the first round releaseAll() lets the older lookup finish before the newer one. In the
    // second the newer one is released first and the older comes last.
    for (const bool newestFirst : {false, true}) {
        QCoro::Task<> first = provider().playTrack(QStringLiteral("s1"));
        QCoro::Task<> second = provider().playTrack(QStringLiteral("s2"));
        ASSERT_EQ(library.gate.waitingCount(), 2);
        // Cleared while both lookups wait, so the calls counted belong to this round alone.
        library.player.calls.clear();
        if (newestFirst)
            library.gate.releaseNewest();
        library.gate.releaseAll();   // the older lookup ends after, or before, the newer one
        EXPECT_EQ(provider().currentSongTitle(), QStringLiteral("Two"));
        // A single queue, prepare and play, all for s2: the older play must stop after its lookup
        // without reaching the player.
        EXPECT_EQ(library.player.calls, (QStringList{QStringLiteral("queue s2"), QStringLiteral("prepare"),
                                                     QStringLiteral("play")}));
    }
}

TEST_F(AppleMusicPlaybackTest, AnExpensivePathSendsEverySongToTheMusicApp)
{
    // No provider exists yet, so this is the path reading it is built with.
    network.report(true, false);
    play(QStringLiteral("s1"));
    EXPECT_EQ(provider().activeEngine(), Engine::musicApp);
    // Only play is ruled out, because leaving the built-in player may still pause it.
    EXPECT_FALSE(library.player.calls.contains(QStringLiteral("play")));
    EXPECT_EQ(scriptsWith(kLookup), 1);
    EXPECT_EQ(provider().lastError(), std::nullopt);
    EXPECT_TRUE(provider().isPlaying());
}

TEST_F(AppleMusicPlaybackTest, TitlesAndRoutinePathReadingsStayOutOfTheDefaultLog)
{
    // Opened before the first play builds the provider, so the lines written during construction
    // are captured as well.
    LogCapture log;
    network.report(false, false);   // a repeat of the reading the provider started with
    network.report(true, false);
    network.report(true, false);
    play(QStringLiteral("t1"));               // Music app
    network.report(false, false);
    library.player.playError = QStringLiteral("no network");
    play(QStringLiteral("s2"));               // built-in, falling back to the Music app
    // The playError above is still set, so s1 also leaves the built-in player and then meets this
    // reply. Anything but ok counts as a miss.
    musicApp.answer(kLookup, QStringLiteral("no match"));
    play(QStringLiteral("s1"));               // a Music app miss

    for (const QString& line : log.shownByDefault()) {
        for (const char* title : {"Shelf One", "Two", "One"})
            EXPECT_FALSE(line.contains(QLatin1String(title))) << qPrintable(line);
    }
    const QStringList paths = log.debugLines().filter(QStringLiteral("NWPath"));
    EXPECT_EQ(paths.size(), 2) << qPrintable(paths.join(u'\n'));   // each change once
}

TEST_F(AppleMusicPlaybackTest, ChangingTheEngineStopsTheOtherOne)
{
    play(QStringLiteral("t1"));   // to the Music app: the built-in player, the first engine, is paused
    EXPECT_EQ(library.player.calls, QStringList{QStringLiteral("pause")});
    library.player.calls.clear();

    play(QStringLiteral("t2"));   // Music app again: nothing stopped
    EXPECT_TRUE(library.player.calls.isEmpty());
    EXPECT_EQ(musicApp.scripts.count(kPauseScript), 0);

    // This is the reverse change of engine. Both engines sounding at once is what the pause
    // prevents.
    play(QStringLiteral("s1"));   // to the built-in player: the Music app is paused first
    EXPECT_EQ(musicApp.scripts.count(kPauseScript), 1);
    // The built-in player must not be paused while it is taking over, or the new song would be
    // stopped.
    EXPECT_FALSE(library.player.calls.contains(QStringLiteral("pause")));
}

TEST_F(AppleMusicPlaybackTest, ABuiltInErrorFallsBackToTheMusicApp)
{
    // One round fails while preparing and one while starting. Both must end the same way.
    for (const bool failInPlay : {false, true}) {
        // Both errors are reset first, so that each round has only the one set below.
        library.player.prepareError.reset();
        library.player.playError.reset();
        (failInPlay ? library.player.playError : library.player.prepareError) = QStringLiteral("no network");
        // Scripts pile up over the rounds, so the lookup is counted against this starting value.
        const int lookupsBefore = scriptsWith(kLookup);
        play(QStringLiteral("s1"));
        EXPECT_EQ(provider().activeEngine(), Engine::musicApp);
        EXPECT_EQ(scriptsWith(kLookup), lookupsBefore + 1);
        EXPECT_TRUE(provider().isPlaying());
        // The built-in error is not shown, since the Music app did play the song.
        EXPECT_EQ(provider().lastError(), std::nullopt);
        EXPECT_FALSE(library.player.calls.endsWith(QStringLiteral("pause")));   // not paused by the fallback
    }
}

TEST_F(AppleMusicPlaybackTest, AStaleBuiltInErrorIsDroppedSilently)
{
    // Holds both plays inside prepare, after their lookups.
    library.player.prepareGate.deferring = true;
    library.player.prepareError = QStringLiteral("no network");
    QCoro::Task<> older = provider().playTrack(QStringLiteral("s1"));
    QCoro::Task<> newer = provider().playTrack(QStringLiteral("s2"));
    // Releasing takes an entry off the list, so index 0 is the older play here and the newer one
    // at the next release.
    library.player.prepareGate.release(0);   // the older request's error arrives late
    // If the older error were acted on, it would start the fallback and take the engine away from
    // the newer play, which is still preparing.
    EXPECT_EQ(provider().activeEngine(), Engine::builtIn);
    EXPECT_TRUE(musicApp.scripts.isEmpty());

    // The newer play has not left the gate yet, so removing the error now lets it succeed.
    library.player.prepareError.reset();
    library.player.prepareGate.release(0);
    EXPECT_EQ(library.player.calls.count(QStringLiteral("play")), 1);   // only the newer one plays
    EXPECT_EQ(provider().currentSongTitle(), QStringLiteral("Two"));
}

TEST_F(AppleMusicPlaybackTest, TheSilentStopCheckHandsOverOnlyAStartThatDiedAtOnce)
{
    const struct {
        const char* name;
        Status status;
        double time;
        bool userPause;
        bool otherSource;
        bool newerPlay;
        bool fallsBack;
    } cases[] = {
        {"stopped at 0.4 s", Status::stopped, 0.4, false, false, false, true},
        {"stopped at 0.5 s", Status::stopped, 0.5, false, false, false, false},
        {"paused", Status::paused, 0.0, false, false, false, false},
        {"user paused", Status::stopped, 0.0, true, false, false, false},
        {"other source", Status::stopped, 0.0, false, true, false, false},
        {"newer play", Status::stopped, 0.0, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One provider serves all the rounds, so whatever the previous round changed has to be put
        // back before the new start.
        store.active = true;
        library.player.status = Status::playing;
        play(QStringLiteral("s1"));
        musicApp.scripts.clear();
        library.player.calls.clear();
        // Set after the play, so the start itself looked healthy and only the delayed check sees
        // the stop.
        library.player.status = c.status;
        library.player.time = c.time;
        if (c.userPause)
            provider().pause();
        if (c.otherSource)
            store.active = false;
        if (c.newerPlay) {
            // Held in prepare, the newer play has not touched the engine or the fields of the
            // check. The player still reads as stopped at 0 s, so only the newer request keeps the
            // old check from handing over.
            library.player.prepareGate.deferring = true;
            provider().playTrack(QStringLiteral("s2"));
        }
        // One millisecond short of the check nothing may have been sent; the next millisecond runs
        // it.
        scheduler.advance(AppleMusicLibraryProvider::kSilentStopCheckMs - 1);
        EXPECT_EQ(scriptsWith(kLookup), 0);
        scheduler.advance(1);
        EXPECT_EQ(scriptsWith(kLookup), c.fallsBack ? 1 : 0);
        EXPECT_EQ(provider().activeEngine(), c.fallsBack ? Engine::musicApp : Engine::builtIn);
        // A handover pauses the built-in player, unlike the fallback after an error. The other
        // expected pause is the user's own.
        EXPECT_EQ(library.player.calls.contains(QStringLiteral("pause")), c.fallsBack || c.userPause);
        if (c.newerPlay) {
            library.player.prepareGate.deferring = false;
            library.player.prepareGate.releaseAll();
        }
        scheduler.advance(5000);   // let every check of this round pass
        provider().pause();
        // After a handover the engine is the Music app, so this play is needed to start the next
        // round from the built-in player.
        play(QStringLiteral("s2"));   // back to the built-in player for the next round
    }
}

TEST_F(AppleMusicPlaybackTest, AMusicAppMissReportsItsTextAndStopsPlaying)
{
    // Another text, an empty text and no reply at all are treated alike: only ok counts as
    // playing.
    for (const std::optional<QString>& reply :
         {std::optional<QString>(QStringLiteral("not_found")), std::optional<QString>(QString()), std::optional<QString>()}) {
        musicApp.answer(kLookup, reply);
        play(QStringLiteral("t1"));
        EXPECT_EQ(provider().lastError(), kNoMatch);
        EXPECT_FALSE(provider().isPlaying());
        // A miss does not send the engine back to the built-in player.
        EXPECT_EQ(provider().activeEngine(), Engine::musicApp);
    }

    // A title that cannot be put into a script is not sent at all.
    musicApp.answer(kLookup, QStringLiteral("ok"));
    // The title ends in a NUL character. The provider has to give up before sending a script, yet
    // it reports the same text as for an ordinary miss.
    store.tracks.append(shelfTrack(QStringLiteral("t3"), QStringLiteral("Bad") + QChar(u'\0')));
    // Cleared because the three misses above have left their own lookups in the list.
    musicApp.scripts.clear();
    play(QStringLiteral("t3"));
    EXPECT_EQ(scriptsWith(kLookup), 0);
    EXPECT_EQ(provider().lastError(), kNoMatch);
    EXPECT_FALSE(provider().isPlaying());
}

TEST_F(AppleMusicPlaybackTest, ANewerDispatchDropsTheOlderMusicAppResult)
{
    // Lookups now stay unanswered until the test resolves them by index.
    musicApp.hold(kLookup);
    QCoro::Task<> older = provider().playTrack(QStringLiteral("t1"));
    QCoro::Task<> newer = provider().playTrack(QStringLiteral("t2"));
    ASSERT_EQ(musicApp.heldCount(), 2);
    musicApp.resolve(0, QStringLiteral("not_found"));   // late: a newer play exists
    // The late not_found belongs to t1, so it must neither set an error nor stop t2.
    EXPECT_EQ(provider().lastError(), std::nullopt);
    EXPECT_TRUE(provider().isPlaying());

    // The resolved entry has left the list, so index 0 is now the newer play.
    musicApp.resolve(0, QStringLiteral("ok"));
    EXPECT_EQ(provider().currentSongTitle(), QStringLiteral("Shelf Two"));
    EXPECT_TRUE(provider().isPlaying());

    // The older "ok" arriving after the newer miss changes nothing either.
    QCoro::Task<> third = provider().playTrack(QStringLiteral("t1"));
    QCoro::Task<> fourth = provider().playTrack(QStringLiteral("t2"));
    // Two scripts are held again, oldest first, so index 1 is the newer play and its miss is the
    // one that counts.
    musicApp.resolve(1, QStringLiteral("not_found"));
    EXPECT_EQ(provider().lastError(), kNoMatch);
    musicApp.resolve(0, QStringLiteral("ok"));
    EXPECT_EQ(provider().lastError(), kNoMatch);
    EXPECT_FALSE(provider().isPlaying());
}

TEST_F(AppleMusicPlaybackTest, AMusicAppThatDropsToStoppedIsAskedOnceMore)
{
    const struct {
        // This is the player state read back after a start. The comparison ignores case, and only
        // a stopped state brings a second lookup: paused or no answer leaves it at one, as does a
        // pause by the user.
        std::optional<QString> state;
        bool userPause;
        int lookups;
    } cases[] = {
        {QStringLiteral("Stopped"), false, 2},
        {QStringLiteral("stopped"), false, 2},
        {QStringLiteral("paused"), false, 1},
        {std::nullopt, false, 1},
        {QStringLiteral("stopped"), true, 1},
    };
    musicApp.running = true;   // the state tick polls it and gets no answer
    for (const auto& c : cases) {
        musicApp.scripts.clear();
        musicApp.answer(kStateScript, c.state);
        play(QStringLiteral("t1"));
        if (c.userPause)
            provider().pause();
        scheduler.advance(AppleMusicLibraryProvider::kMusicAppRetryCheckMs - 1);
        // The check must not come early, so one millisecond before it no state script has been
        // sent.
        EXPECT_EQ(scriptsWith(kStateScript), 0);
        scheduler.advance(1);
        // After a pause by the user the check ends before it even asks for the state.
        EXPECT_EQ(scriptsWith(kStateScript), c.userPause ? 0 : 1);
        EXPECT_EQ(scriptsWith(kLookup), c.lookups);
        scheduler.advance(5000);   // one retry only
        EXPECT_EQ(scriptsWith(kLookup), c.lookups);
        const QStringList lookups = musicApp.scripts.filter(kLookup);
        // The set folds equal scripts into one, so a size of 1 means that the retry did not build
        // a different lookup.
        EXPECT_EQ(QSet<QString>(lookups.cbegin(), lookups.cend()).size(), 1);   // the very same text
    }
}

TEST_F(AppleMusicPlaybackTest, ToggleAndPauseFollowTheActiveEngine)
{
    play(QStringLiteral("t1"));   // Music app
    musicApp.scripts.clear();
    QCoro::waitFor(provider().togglePlayPause());
    EXPECT_FALSE(provider().isPlaying());
    QCoro::waitFor(provider().togglePlayPause());
    EXPECT_TRUE(provider().isPlaying());
    // The running test guards each command, because telling an application that is not running to
    // do something would launch it.
    const QString prefix = QStringLiteral("if application \"Music\" is running then tell application \"Music\" to ");
    EXPECT_EQ(musicApp.scripts, (QStringList{prefix + QStringLiteral("pause"), prefix + QStringLiteral("play")}));

    // Pause returns before its script has run.
    musicApp.hold(kPauseScript);
    provider().pause();
    // The flag turns false at once and does not wait for the script that is still held.
    EXPECT_FALSE(provider().isPlaying());
    EXPECT_EQ(musicApp.heldCount(), 1);
    musicApp.resolve(0, std::nullopt);

    play(QStringLiteral("s1"));   // built-in player
    library.player.calls.clear();
    // An error on resuming does not start the fallback that playTrack() has. The last pause in the
    // list below still goes to the built-in player, so the engine has not changed.
    library.player.playError = QStringLiteral("ignored");
    QCoro::waitFor(provider().togglePlayPause());
    QCoro::waitFor(provider().togglePlayPause());
    provider().pause();
    EXPECT_EQ(library.player.calls, (QStringList{QStringLiteral("pause"), QStringLiteral("play"), QStringLiteral("pause")}));
    EXPECT_FALSE(provider().isPlaying());
}

TEST_F(AppleMusicPlaybackTest, SeekClampsAndGoesToTheActiveEngine)
{
    const struct {
        double seconds;
        double expected;
        const char* scriptNumber;
    } cases[] = {
        {-5, 0, "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "0.0"},
        {std::numeric_limits<double>::infinity(), 0, "0.0"},
        {83.5, 83.5, "83.5"},
        {120, 120, "120.0"},
    };
    play(QStringLiteral("s1"));
    for (const auto& c : cases) {
        provider().seek(c.seconds);
        // The published time and the player's own time must agree after each seek.
        EXPECT_EQ(provider().currentTime(), c.expected);
        EXPECT_EQ(library.player.time, c.expected);
    }
    // Makes the Music app the active engine, so the same cases now have to arrive as scripts.
    play(QStringLiteral("t1"));
    musicApp.scripts.clear();
    for (const auto& c : cases) {
        provider().seek(c.seconds);
        // Each seek must have sent its script by the time it returns, since the last entry is read
        // straight away.
        EXPECT_EQ(musicApp.scripts.last(),
                  QStringLiteral("if application \"Music\" is running then tell application \"Music\" to set player "
                                 "position to ")
                      + QLatin1String(c.scriptNumber));
    }
}

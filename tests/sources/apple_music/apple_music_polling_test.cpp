/*
 * Checks how the provider keeps its playing flag, position, duration and title in step with
 * players that run on their own. Replies from the Music app are text, split by MusicAppPollReply
 * and taken in by applyMusicAppPoll, while the built-in player's state is read by
 * pollPlaybackState. Most cases dispatch a track first and then move the fake scheduler's clock,
 * because the time since the dispatch decides whether a stop is believed. The store's active flag
 * switches the tick off, which lets time pass without a poll.
 */
#include "apple_music_fixture.h"

#include "sources/apple_music/music_app_poll_reply.h"

#include <qcoro/qcorotask.h>

#include <limits>

using namespace halvane;
using namespace halvane::test;
using Status = ApplicationMusicPlayer::Status;

namespace {

// A piece of the poll script, spelled out in full further down, by which the fake picks out the
// calls to hold back.
const QString kPollFragment = QStringLiteral("return pState & ");

// The length of 215 s is what the provider shows after a dispatch until a reply brings another, so
// 215.3 in a reply can be told apart from it.
LibraryTrack polledShelfTrack(const QString& id, const QString& title)
{
    return {id, 0, title, QStringLiteral("Artist"), QStringLiteral("Album::Artist"), QStringLiteral("Album"), 215,
            std::nullopt, QStringLiteral("Lossless"), 0, GenreShelf::pop};
}

} // namespace

TEST(MusicAppPollReplyTest, RepliesAreSplitAndNumbersReadStrictly)
{
    // The state comes back in lower case. An empty name after the last separator is still a name,
    // so the stopped reply counts as complete.
    const auto parse = [](const char* text) { return MusicAppPollReply::parse(QString::fromUtf8(text)); };
    EXPECT_EQ(parse("Playing|||12.5|||215.3|||Song"),
              (MusicAppPollReply{QStringLiteral("playing"), 12.5, 215.3, QStringLiteral("Song")}));
    EXPECT_EQ(parse("stopped|||0|||0|||"), (MusicAppPollReply{QStringLiteral("stopped"), 0.0, 0.0, QString()}));
    EXPECT_EQ(parse("paused|||12,5|||abc|||A|||B")->name, QStringLiteral("A"));   // a name holding the separator is cut
    // An unreadable number empties its own field and leaves the rest of the reply usable.
    EXPECT_EQ(parse("paused|||12,5|||abc|||A")->position, std::nullopt);
    EXPECT_EQ(parse("paused|||12,5|||abc|||A")->duration, std::nullopt);
    // Fewer than four fields reject the whole reply. In the last row the bars come in pairs, not
    // threes, so the text does not split at all.
    for (const char* malformed : {"", "playing", "playing|||1|||2", "Playing||12.5||215.3||Song"})
        EXPECT_EQ(parse(malformed), std::nullopt) << malformed;
    EXPECT_EQ(MusicAppPollReply::parse(std::nullopt), std::nullopt);

    // The whole text has to be a finite decimal. A comma is refused rather than read as 12 or 125,
    // and blanks at either end are refused too, but an exponent is accepted.
    const struct {
        const char* text;
        std::optional<double> value;
    } numbers[] = {
        {"12.5", 12.5}, {"-3", -3.0}, {"0", 0.0}, {"1e3", 1000.0}, {"12,5", std::nullopt}, {" 12.5", std::nullopt},
        {"12.5 ", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(parsePlainDecimal(QString::fromUtf8(n.text)), n.value) << n.text;
}

class AppleMusicPollingTest : public AppleMusicTest {
protected:
    // t1 is played through a script to the Music app and s1 by the built-in player. The title of
    // t1 is longer than the plain "Song" in the replies, so a match has to work by containment.
    // The answer must be in place before t1 is played.
    AppleMusicPollingTest()
    {
        library.songs = {librarySong(QStringLiteral("s1"), QStringLiteral("One"))};
        store.tracks = {polledShelfTrack(QStringLiteral("t1"), QStringLiteral("Song (Remastered)"))};
        musicApp.answer(QStringLiteral("play targetTrack with once"), QStringLiteral("ok"));
    }

    // A play handed to the Music app, with time moved on by `ms` while the
    // tick is held back.
    void dispatchToMusicApp(int ms)
    {
        // The grace is counted from this call. With the store inactive the ticks that fall within
        // the advance do nothing, so the clock moves on while the state stays as the dispatch left
        // it.
        QCoro::waitFor(provider().playTrack(QStringLiteral("t1")));
        store.active = false;
        scheduler.advance(ms);
        store.active = true;
    }
};

TEST_F(AppleMusicPollingTest, AStoppedReplyIsBelievedAfterTheGraceOrAUserPause)
{
    // The rows place the end of the grace after 1000 ms and no later than 2800 ms. A pause by the
    // user lifts it, so a stop is believed at 100 ms already.
    const struct {
        const char* name;
        int afterMs;
        bool userPause;
        bool believed;
    } cases[] = {
        {"1 s after the dispatch", 1000, false, false},
        {"2.8 s after", 2800, false, true},
        {"3 s after", 3000, false, true},
        {"a user pause", 100, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dispatchToMusicApp(c.afterMs);
        if (c.userPause)
            provider().pause();
        // Read after the pause and just before the reply, so that a refused reply is checked to
        // leave the flag as it was.
        const bool wasPlaying = provider().isPlaying();
        provider().applyMusicAppPoll(QStringLiteral("stopped|||0|||0|||"));
        EXPECT_EQ(provider().isPlaying(), c.believed ? false : wasPlaying);
        EXPECT_EQ(provider().externalPlayerStopped(), c.believed);
        // The empty name in a stopped reply does not wipe the title, whether the stop is believed
        // or not.
        EXPECT_EQ(provider().externalTrackTitle(), QStringLiteral("Song (Remastered)"));
    }
}

TEST_F(AppleMusicPollingTest, AReplyAboutTheDispatchedTitleIsTakenIn)
{
    dispatchToMusicApp(100);
    // Only 100 ms have passed, yet a paused reply is taken at once: the grace holds back a stop,
    // not a pause.
    provider().applyMusicAppPoll(QStringLiteral("Paused|||12.5|||215.3|||Song"));
    EXPECT_FALSE(provider().isPlaying());
    provider().applyMusicAppPoll(QStringLiteral("Playing|||12.5|||215.3|||Song"));   // contained in the title
    EXPECT_TRUE(provider().isPlaying());
    EXPECT_EQ(provider().currentTime(), 12.5);
    EXPECT_EQ(provider().currentDuration(), 215.3);
    EXPECT_EQ(provider().externalTrackTitle(), QStringLiteral("Song"));

    provider().applyMusicAppPoll(QStringLiteral("playing|||-4|||0|||Song"));   // negative: 0; duration 0 ignored
    EXPECT_EQ(provider().currentTime(), 0);
    EXPECT_EQ(provider().currentDuration(), 215.3);
    provider().applyMusicAppPoll(QStringLiteral("playing|||12,5|||abc|||Song"));   // unreadable numbers ignored
    EXPECT_EQ(provider().currentTime(), 0);
    EXPECT_EQ(provider().currentDuration(), 215.3);
    EXPECT_TRUE(provider().isPlaying());
}

TEST_F(AppleMusicPollingTest, AReplyAboutAnotherTrackOnlyNamesIt)
{
    dispatchToMusicApp(3000);
    provider().applyMusicAppPoll(QStringLiteral("stopped|||0|||0|||"));
    ASSERT_TRUE(provider().externalPlayerStopped());
    // Neither "Another Song" nor "Song (Remastered)" contains the other, so the reply is about a
    // different track. Its 99 and 300 are not taken: the position stays 0 and the duration 215.
    // isPlaying keeps the false of the stopped reply before, although this one says playing.
    provider().applyMusicAppPoll(QStringLiteral("playing|||99|||300|||Another Song|||extra"));
    EXPECT_EQ(provider().externalTrackTitle(), QStringLiteral("Another Song"));
    EXPECT_FALSE(provider().externalPlayerStopped());
    EXPECT_FALSE(provider().isPlaying());
    EXPECT_EQ(provider().currentTime(), 0);
    EXPECT_EQ(provider().currentDuration(), 215);
}

TEST_F(AppleMusicPollingTest, MalformedRepliesChangeNothing)
{
    dispatchToMusicApp(100);
    // No reply, an empty one, one that is a field short and one without separators: parse rejects
    // them all, so the state from the dispatch has to survive each.
    for (const std::optional<QString>& reply :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("playing|||1|||2")),
          std::optional<QString>(QStringLiteral("garbage"))}) {
        provider().applyMusicAppPoll(reply);
        EXPECT_TRUE(provider().isPlaying());
        EXPECT_EQ(provider().externalTrackTitle(), QStringLiteral("Song (Remastered)"));
        EXPECT_FALSE(provider().externalPlayerStopped());
    }
}

TEST_F(AppleMusicPollingTest, TheMusicAppIsPolledOnceAtATimeWhileItRuns)
{
    dispatchToMusicApp(100);
    // The tick sends a script only while the app runs. With running false, as at the end of this
    // test, it clears the playing flag instead.
    musicApp.running = true;
    musicApp.hold(kPollFragment);
    scheduler.advance(3 * AppleMusicLibraryProvider::kStateTickMs);
    ASSERT_EQ(musicApp.heldCount(), 1);   // later ticks wait for the first reply
    // Duration and name are read in separate try blocks over the defaults "0" and "". A track that
    // lacks one of them still gives four fields, which parse needs, and a duration of 0 is ignored
    // later on.
    EXPECT_EQ(musicApp.heldScript(0),
              QStringLiteral("tell application \"Music\"\n"
                             "    if player state is stopped then return \"stopped|||0|||0|||\"\n"
                             "    set pState to (player state as text)\n"
                             "    set pPos to (player position as text)\n"
                             "    set pDur to \"0\"\n"
                             "    set pName to \"\"\n"
                             "    try\n"
                             "        set pDur to ((duration of current track) as text)\n"
                             "    end try\n"
                             "    try\n"
                             "        set pName to (name of current track as text)\n"
                             "    end try\n"
                             "    return pState & \"|||\" & pPos & \"|||\" & pDur & \"|||\" & pName\n"
                             "end tell"));
    // The answer takes the call off the held list and is applied at once. The count of 1 after the
    // next tick is therefore a new poll.
    musicApp.resolve(0, QStringLiteral("playing|||30|||215|||Song (Remastered)"));
    EXPECT_EQ(provider().currentTime(), 30);
    scheduler.advance(AppleMusicLibraryProvider::kStateTickMs);
    EXPECT_EQ(musicApp.heldCount(), 1);   // the next tick polls again

    // The Music app quits: the next tick says it does not play, nothing else.
    musicApp.resolve(0, std::nullopt);
    musicApp.running = false;
    scheduler.advance(AppleMusicLibraryProvider::kStateTickMs);
    EXPECT_FALSE(provider().isPlaying());
    EXPECT_FALSE(provider().externalPlayerStopped());
    EXPECT_EQ(musicApp.heldCount(), 0);
}

TEST_F(AppleMusicPollingTest, TheBuiltInPlayerIsGivenTimeAfterADispatch)
{
    // The player still reports stopped right after the dispatch. Within the grace this counts as
    // starting up, not as a stop.
    library.player.status = Status::stopped;
    library.player.time = 0;
    QCoro::waitFor(provider().playTrack(QStringLiteral("s1")));
    scheduler.advance(1000);   // ticks at 0.6 s: within the grace, not playing yet
    EXPECT_TRUE(provider().isPlaying());
    EXPECT_FALSE(provider().externalPlayerStopped());

    library.player.time = 0.7;   // past the silent-stop check's limit
    // The clock goes from 1.0 s to 2.5 s, so the last tick falls past the grace and the same
    // stopped status is now believed.
    scheduler.advance(1500);   // a tick at 2.4 s
    EXPECT_FALSE(provider().isPlaying());
    EXPECT_TRUE(provider().externalPlayerStopped());
    EXPECT_EQ(provider().currentTime(), 0.7);

    library.player.status = Status::playing;
    library.player.time = 42;
    // Called directly, so no tick has to come due. A playing report also withdraws the earlier
    // stop.
    provider().pollPlaybackState();
    EXPECT_TRUE(provider().isPlaying());
    EXPECT_FALSE(provider().externalPlayerStopped());
    EXPECT_EQ(provider().currentTime(), 42);

    // After a user pause every tick reports at once, also within the grace.
    QCoro::waitFor(provider().playTrack(QStringLiteral("s1")));
    provider().pause();
    library.player.status = Status::paused;
    library.player.time = std::numeric_limits<double>::quiet_NaN();   // not taken
    provider().pollPlaybackState();
    EXPECT_FALSE(provider().isPlaying());
    EXPECT_FALSE(provider().externalPlayerStopped());
    // The new dispatch put the position back from 42 to 0, and the NaN did not replace it.
    EXPECT_EQ(provider().currentTime(), 0);
}

TEST_F(AppleMusicPollingTest, WithAnotherSourceTheTickDoesNothing)
{
    dispatchToMusicApp(100);
    // With an active store a Music app that does not run would clear the playing flag on this
    // poll. The flag stays true because the store is checked first.
    store.active = false;
    musicApp.running = false;
    provider().pollPlaybackState();
    EXPECT_TRUE(provider().isPlaying());

    QCoro::waitFor(provider().playTrack(QStringLiteral("s1")));
    library.player.status = Status::stopped;
    // Far past the grace with a stopped player, which an active store would report as a stop.
    scheduler.advance(5000);
    EXPECT_TRUE(provider().isPlaying());
    EXPECT_FALSE(provider().externalPlayerStopped());
}

/*
 * Checks the rule that decides when the next track should start, first as a plain function and
 * then through the running shop state. The first two tests pass hand-built inputs to evaluate()
 * and read its two results, advance and newPeak. The AutoAdvanceTest cases edit the service
 * readings instead, let the state react, and look at which play-next calls came out and where the
 * selection ended. The time since a dispatch is driven there by monotonic.advance().
 */
#include "shop/end_of_track_rule.h"
#include "shop/shop_playback_readers.h"
#include "shop_fixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A dispatched, playing 200 s Apple Music track, 60 s after its dispatch.
EndOfTrackInput playing200()
{
    EndOfTrackInput in;
    in.backend = LibraryBackend::appleMusic;
    in.playing = true;
    in.title = QStringLiteral("Blue Train");
    in.lastDispatchedTitle = QStringLiteral("Blue Train");
    // Half way through, with 100 s left, the unchanged input is far from any end, so a case needs
    // to set only the fields it is about.
    in.time = 100;
    in.duration = 200;
    in.hasPlayingTrack = true;
    in.hasItems = true;
    in.secondsSinceDispatch = 60;
    return in;
}

struct Case {
    const char* name;
    // Applied to a fresh playing200() for each case, so no change carries over into the next one.
    std::function<void(EndOfTrackInput&)> change;
    bool advance;
};

// Three routes lead to an advance: playing close to the end, stopped with a high enough peak, or a
// different title after a high enough peak. The other rows show what blocks them, such as the
// backend, the guard, a short track or a non-finite number.
TEST(EndOfTrackRule, AdvancesOnlyAtTheEndOfTheDispatchedTrack)
{
    // The limits are tested from both sides: 200 - 1.8 = 198.2 advances and 198.0 does not; 4.5 s
    // after the dispatch is still guarded and 4.6 s is not; 15 s is too short a track and 15.5 s
    // is not. The peak limits are not one shared distance from the end: 193.9 of 200 leaves 6.1 s
    // and fails when stopped, while 291 of 300 leaves 9 s and passes after a title change.
    const Case cases[] = {
        {"playing at 198.5 of 200", [](auto& in) { in.time = 198.5; }, true},
        {"playing exactly 1.8 s before the end", [](auto& in) { in.time = 198.2; }, true},
        {"playing at 198.0", [](auto& in) { in.time = 198.0; }, false},
        {"local files never", [](auto& in) { in.backend = LibraryBackend::localFiles; in.time = 199.5; }, false},
        {"nothing dispatched", [](auto& in) { in.hasPlayingTrack = false; in.time = 199.5; }, false},
        {"no records", [](auto& in) { in.hasItems = false; in.time = 199.5; }, false},
        {"within 4.5 s of the dispatch", [](auto& in) { in.secondsSinceDispatch = 4.5; in.time = 199.5; }, false},
        {"just after the guard", [](auto& in) { in.secondsSinceDispatch = 4.6; in.time = 199.5; }, true},
        {"never dispatched through this clock", [](auto& in) { in.secondsSinceDispatch.reset(); in.time = 199.5; }, true},
        {"15 s track", [](auto& in) { in.duration = 15; in.time = 14.9; }, false},
        {"15.5 s track", [](auto& in) { in.duration = 15.5; in.time = 14.9; }, true},
        {"NaN time", [](auto& in) { in.time = kNaN; }, false},
        {"NaN duration", [](auto& in) { in.duration = kNaN; in.time = 199.5; }, false},
        {"infinite duration", [](auto& in) { in.duration = kInf; in.time = 199.5; }, false},
        {"paused and stopped, peak 194", [](auto& in) { in.playing = false; in.stopped = true; in.peak = 194; }, true},
        {"paused and stopped, peak 193.9", [](auto& in) { in.playing = false; in.stopped = true; in.peak = 193.9; }, false},
        {"paused, not stopped, peak 199", [](auto& in) { in.playing = false; in.peak = 199; }, false},
        {"NaN peak", [](auto& in) { in.playing = false; in.stopped = true; in.peak = kNaN; in.time = kNaN; }, false},
        {"source moved on after 291 of 300",
         [](auto& in) { in.duration = 300; in.peak = 291; in.time = 3; in.title = QStringLiteral("Other"); }, true},
        {"source moved on after 289 of 300",
         [](auto& in) { in.duration = 300; in.peak = 289; in.time = 3; in.title = QStringLiteral("Other"); }, false},
        {"a remaster suffix is the same track",
         [](auto& in) { in.duration = 300; in.peak = 295; in.time = 3;
                        // Letter case, a doubled space and the remaster suffix must not make this
                        // a different title. Otherwise peak 295 of 300 followed by time 3 would
                        // look like the source moving on.
                        in.title = QStringLiteral("blue  train (Remastered 2003)"); }, false},
    };
    for (const Case& c : cases) {
        EndOfTrackInput in = playing200();
        c.change(in);
        EXPECT_EQ(EndOfTrackRule::evaluate(in).advance, c.advance) << c.name;
    }
}

// evaluate() only reports a new peak and nothing here writes it back, so in.peak stays 50 and each
// time is compared with 50.
TEST(EndOfTrackRule, PeakFollowsOnlyTheDispatchedTrack)
{
    EndOfTrackInput in = playing200();
    in.peak = 50;
    in.time = 120;
    EXPECT_EQ(EndOfTrackRule::evaluate(in).newPeak, 120.0);
    in.secondsSinceDispatch = 1;   // raised within the guard too
    EXPECT_EQ(EndOfTrackRule::evaluate(in).newPeak, 120.0);
    in.time = 40;                  // never lowered
    EXPECT_EQ(EndOfTrackRule::evaluate(in).newPeak, std::nullopt);
    // 150 is above the stored 50, so only the title can be the reason for no new peak.
    in.time = 150;
    in.title = QStringLiteral("Something else");
    EXPECT_EQ(EndOfTrackRule::evaluate(in).newPeak, std::nullopt);
    in.title.clear();              // an unknown title counts as the same track
    EXPECT_EQ(EndOfTrackRule::evaluate(in).newPeak, 150.0);
    in.backend = LibraryBackend::localFiles;
    EXPECT_EQ(EndOfTrackRule::evaluate(in).newPeak, std::nullopt);
}

// Sets up ten records with track r3-t0 dispatched and playing. The tests change plain reading
// fields, then call touch() and turn() before they expect an effect.
class AutoAdvanceTest : public ::testing::Test, public test::ShopFixture {
protected:
    AutoAdvanceTest()
    {
        services.setShelf(10);
        makeState().appear();
        services.playingTrack = QStringLiteral("r3-t0");
        services.dispatchedTitle = QStringLiteral("Song 3.0");
        services.dispatchedAt = scheduler.now();
        services.readings.controllerPlaying = true;
        services.readings.player = {.playing = true, .duration = 200, .title = QStringLiteral("Song 3.0")};
        services.touch();
        turn();
    }
    void playAt(double seconds)
    {
        services.readings.player.position = seconds;
        services.touch();
        turn();
    }
};

TEST_F(AutoAdvanceTest, GuardRunsOnTheSteadyClockNotTheWallClock)
{
    services.playNextResult = 4;
    selection.setSelectedIndex(8);   // the user browsed elsewhere
    // The wall clock jumps a day ahead; the steady clock says 2 s.
    scheduler.advance(24 * 3600 * 1000);
    // 2 s is inside the 4.5 s guard, so position 199 raises the peak without starting a track. A
    // guard measured on the wall clock would see a full day and advance here.
    monotonic.advance(2000);
    playAt(199);
    EXPECT_TRUE(services.playNextIndices.isEmpty());
    EXPECT_EQ(services.peak, 199);

    // 2 s + 3 s = 5 s, which is past the guard. Play-next receives the browsed index 8, and its
    // result 4 becomes the selection.
    monotonic.advance(3000);
    playAt(199.5);
    ASSERT_EQ(services.playNextIndices, QList<int>{8});
    EXPECT_EQ(selection.selectedIndex(), 4);
}

TEST_F(AutoAdvanceTest, AppleMusicStopAndTitleChangesRunTheRule)
{
    services.playNextResult = std::nullopt;   // nothing to play: index stays
    monotonic.advance(10'000);
    // With 5 s left it is too early to advance while playing, but the peak rises to 195, above the
    // 194 that is enough for a stopped 200 s track.
    playAt(195);
    services.readings.controllerPlaying = false;
    services.readings.player.stopped = true;
    services.touch();
    turn();
    EXPECT_EQ(services.playNextIndices.size(), 1);
    EXPECT_EQ(selection.selectedIndex(), 3);

    // A new dispatch restarts the guard.
    services.dispatchedAt = scheduler.now().addSecs(1);
    // The steady clock still stands 10 s after the first dispatch and the reading still says
    // stopped at 195. Without a restarted guard that would count as another end, so the call count
    // has to stay at 1.
    services.readings.player.title = QStringLiteral("Song 4.0");
    services.dispatchedTitle = QStringLiteral("Song 4.0");
    services.peak = 0;
    services.touch();
    turn();
    EXPECT_EQ(services.playNextIndices.size(), 1);
}

} // namespace

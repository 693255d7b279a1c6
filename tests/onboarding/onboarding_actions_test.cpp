/*
 * Runs the onboarding actions against the fixture's host and checks their effects on the demo
 * player, the library and the recorded signals. The preview actions steer the demo player, report
 * flip sounds and move the onboarding step; the connect actions switch the library's backend and
 * start a sync, or open the way to a source that is not ready. No widgets are involved: the host's
 * closures write into fixture fields such as step, flips and spotifySheetRequests, which the tests
 * read back. State carries over between calls within a test, so the order of the calls matters.
 */
#include "onboarding/onboarding_actions.h"
#include "onboarding_fixture.h"

using namespace halvane;
using namespace halvane::test;

namespace {

class OnboardingActionsTest : public OnboardingFixture {};

TEST_F(OnboardingActionsTest, PreviewConnectPausesSendsOneSignalAndMovesOn)
{
    demo.play(2);
    ASSERT_TRUE(demo.isPlaying());
    // Drops what was recorded so far, so that the count of one below belongs to the connect
    // action.
    telemetry.sent.clear();

    OnboardingActions::connectFromPreview(host);

    EXPECT_FALSE(demo.isPlaying());
    // The fake media player is checked as well as the demo's own flag, so the clip itself must
    // have stopped.
    EXPECT_FALSE((players.last()->state() == MediaPlayer::State::playing));
    ASSERT_EQ(telemetry.sent.size(), 1);
    EXPECT_EQ(telemetry.sent[0].type, QStringLiteral("connectClicked"));
    EXPECT_EQ(telemetry.sent[0].payload,
              (TelemetryPayload{{QStringLiteral("source"), QStringLiteral("demoBanner")}}));
    // The host's step closure writes straight into the fixture, which started at step 1.
    EXPECT_EQ(step, 2);
    // Going back shows the same album, paused.
    OnboardingActions::backToPreview(host);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(demo.selectedIndex(), 2);
    EXPECT_FALSE(demo.isPlaying());
}

TEST_F(OnboardingActionsTest, StepsAndTapsTurnWithAFlipSoundOnlyWhenEnabled)
{
    settings.setFlipSoundVolume(0.4);
    const int start = demo.selectedIndex();
    OnboardingActions::stepPreview(host, 1);
    // The eight albums form a ring, so a step past index 7 lands on 0.
    EXPECT_EQ(demo.selectedIndex(), (start + 1) % 8);
    ASSERT_EQ(flips.size(), 1);
    // Each entry holds the rapid flag and the volume: a single step is not rapid and uses the
    // volume from the settings.
    EXPECT_FALSE(flips[0].first);
    EXPECT_FLOAT_EQ(flips[0].second, 0.4f);

    // The centre card toggles play without a sound.
    OnboardingActions::selectPreviewAlbum(host, demo.selectedIndex());
    EXPECT_TRUE(demo.isPlaying());
    EXPECT_EQ(flips.size(), 1);

    settings.setEnableFlipSound(false);
    OnboardingActions::stepPreview(host, -1);
    // A swipe of -30 is past the threshold of 25, so this is a real turn and the silence comes
    // from the setting.
    OnboardingActions::previewSwipeEnded(host, -30);
    EXPECT_EQ(flips.size(), 1);
}

TEST_F(OnboardingActionsTest, SideCardWhilePausedOnlyMovesTheSelection)
{
    demo.play(1);
    scheduler.advance(DemoPreviewPlayer::kProgressIntervalMs);
    // Moves the fake clip to 12 and lets another progress interval pass, so the demo can take over
    // that position before it is paused.
    players.last()->setPosition(12);
    scheduler.advance(DemoPreviewPlayer::kProgressIntervalMs);
    demo.togglePlayback();
    const double time = demo.currentTime();
    // A player is made when a clip is loaded, so an unchanged count shows that selecting did not
    // load one.
    const int loaded = int(players.made.size());

    // Album 1 is selected, so 5 is a side card.
    OnboardingActions::selectPreviewAlbum(host, 5);

    EXPECT_EQ(demo.selectedIndex(), 5);
    EXPECT_FALSE(demo.isPlaying());
    EXPECT_EQ(int(players.made.size()), loaded);           // no clip started
    EXPECT_DOUBLE_EQ(demo.currentTime(), time);   // the times keep their values

    // While playing, a side card starts its own clip.
    demo.togglePlayback();
    OnboardingActions::selectPreviewAlbum(host, 6);
    EXPECT_TRUE(demo.isPlaying());
    EXPECT_EQ(demo.loadedTrackId(), demo.tracks().at(6).id);
}

TEST_F(OnboardingActionsTest, SwipeAndSeek)
{
    const int start = demo.selectedIndex();
    // 24 falls just short of a swipe and 25 is enough. Moving left goes to the next album; the
    // swipe of 40 to the right then undoes that step.
    OnboardingActions::previewSwipeEnded(host, -24);
    EXPECT_EQ(demo.selectedIndex(), start);
    OnboardingActions::previewSwipeEnded(host, -25);
    EXPECT_EQ(demo.selectedIndex(), (start + 1) % 8);
    OnboardingActions::previewSwipeEnded(host, 40);
    EXPECT_EQ(demo.selectedIndex(), start);

    demo.play(start);
    // 300 on a bar 600 wide is one half, so the time becomes half the duration.
    OnboardingActions::seekPreview(host, 300, 600);
    EXPECT_DOUBLE_EQ(demo.currentTime(), demo.duration() / 2);
}

// Every connect action leads to exactly one sync, whichever way the cache falls.
TEST_F(OnboardingActionsTest, EveryConnectActionSyncsExactlyOnce)
{
    // One row per situation: the backend before, the track counts cached per source, the action,
    // and the backend expected after it.
    struct Case {
        const char* name;
        LibraryBackend from;
        QHash<LibraryBackend, int> cache;
        std::function<void()> act;
        LibraryBackend to;
    };
    // connectSource() takes just the library, while the other two take the host, which tells them
    // whether their source is ready.
    auto apple = [this] { OnboardingActions::connectSource(library, LibraryBackend::appleMusic); };
    auto spotify = [this] { OnboardingActions::connectSpotify(host); };
    auto netease = [this] { OnboardingActions::connectNetEase(host); };
    // Both cache outcomes matter. Without a cache the switch finds zero tracks and syncs by
    // itself; with 12 cached Apple Music tracks it does not, so the action has to request the
    // sync. Either way the count must be one.
    const Case cases[] = {
        {"apple from local, no cache", LibraryBackend::localFiles, {}, apple, LibraryBackend::appleMusic},
        {"apple from local, cached shelf", LibraryBackend::localFiles, {{LibraryBackend::appleMusic, 12}}, apple,
         LibraryBackend::appleMusic},
        {"apple already active, empty shelf", LibraryBackend::appleMusic, {}, apple, LibraryBackend::appleMusic},
        {"spotify connected, no cache", LibraryBackend::appleMusic, {}, spotify, LibraryBackend::spotify},
        {"spotify connected, cached shelf", LibraryBackend::appleMusic, {{LibraryBackend::spotify, 3}}, spotify,
         LibraryBackend::spotify},
        {"netease installed", LibraryBackend::appleMusic, {}, netease, LibraryBackend::netease},
    };
    for (const bool atOnce : {false, true})
    for (const Case& c : cases) {
        library.syncsEndAtOnce = atOnce;
        library.syncs.clear();
        // Ends the sync left running by the previous case; otherwise the fake would drop this
        // case's request and the count would stay 0.
        library.set(false, 0);
        library.setBackend(c.from);
        library.cachedTracks = c.cache;
        // Both sources are made ready, so the actions connect instead of opening the Spotify sheet
        // or the labs page.
        spotifyConnected = true;
        ncmCli = QStringLiteral("/usr/bin/ncm-cli");

        c.act();

        EXPECT_EQ(library.backend(), c.to) << c.name;
        // Stops the test on a wrong count, because the next lines read the first entry.
        ASSERT_EQ(library.syncs.size(), 1) << c.name << (atOnce ? " (answered at once)" : "");
        EXPECT_EQ(library.syncs[0].backend, c.to) << c.name;
        EXPECT_FALSE(library.syncs[0].playlistId.has_value()) << c.name;
    }
}

TEST_F(OnboardingActionsTest, LocalFolderFromTheGuide)
{
    // Stands for a folder dialog that was cancelled: the fake returns before it switches or syncs,
    // so the backend stays on its initial Apple Music.
    library.folderChosen = false;
    OnboardingActions::chooseLocalFolder(library);
    EXPECT_EQ(library.backend(), LibraryBackend::appleMusic);
    EXPECT_TRUE(library.syncs.isEmpty());

    library.folderChosen = true;
    OnboardingActions::chooseLocalFolder(library);
    EXPECT_EQ(library.backend(), LibraryBackend::localFiles);
    EXPECT_EQ(library.syncs.size(), 1);   // the switch's own; the "__LOCAL_ALL__" request finds it running
}

TEST_F(OnboardingActionsTest, UnavailableSourcesOnlyOpenTheirWayIn)
{
    // setBackend() is not recorded in switches, so the empty lists below show that neither action
    // tried a switch.
    library.setBackend(LibraryBackend::localFiles);
    spotifyConnected = false;
    OnboardingActions::connectSpotify(host);
    EXPECT_EQ(spotifySheetRequests, 1);

    // Without a tool path the NetEase action opens the labs page and leaves the library alone.
    ncmCli.reset();
    OnboardingActions::connectNetEase(host);
    EXPECT_EQ(labsPageOpens, 1);

    EXPECT_EQ(library.backend(), LibraryBackend::localFiles);
    EXPECT_TRUE(library.switches.isEmpty());
    EXPECT_TRUE(library.syncs.isEmpty());

    // The source guide's NetEase button switches without looking for the tool.
    OnboardingActions::switchToNetEase(library);
    EXPECT_EQ(library.backend(), LibraryBackend::netease);
    EXPECT_EQ(library.syncs.size(), 1);
}

} // namespace

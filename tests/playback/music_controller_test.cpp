/*
 * Drives a MusicController with hand-set fakes and checks what the players, the shelf, the sounds
 * and the HUD were asked to do. A test usually sets up tools, running apps and the shelf's
 * backend, then builds the controller with make(), acts on it and reads the recorders. The fakes
 * are shared fixture state, so loops over several cases clear the recorders or compare against a
 * count taken beforehand. Time moves only when a test advances the scheduler, which makes timer
 * checks exact to the millisecond. Preference changes are handled queued and need settle(), while
 * ncm-cli runs are detached processes that have to be awaited.
 */
#include "controller_fixture.h"

#include "playback/system_media_bridge.h"
#include "support/recording_player_commands.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace halvane;
using namespace halvane::test;

namespace {

// Adds the NetEase setup that both held-flip tests on that source start from. Four records are
// enough for a short hold to stop on a later one without wrapping.
class MusicControllerTest : public ControllerFixture {
protected:
    // A controller with `ncm-cli` at hand and the records "ncm-1" to "ncm-4"
    // (encrypted ids "enc1" to "enc4") as its NetEase list.
    MusicController& makeWithFourNetEaseRecords()
    {
        tools.addTool(QStringLiteral("ncm-cli"), "");
        MusicController& music = make();
        QList<TrackInfo> list;
        for (int i = 1; i <= 4; ++i)
            list.append(neteaseRecord(QStringLiteral("ncm-%1").arg(i), QStringLiteral("enc%1").arg(i)));
        music.applyNetEaseTracks(list);
        return music;
    }
};

// The default duration of 200 s is what the seek test clamps against, and the fixed album id shows
// up again in the artwork request as the part after the bar. Tests pass only the fields they
// check.
LibraryTrack libraryTrack(const QString& id, double duration = 200, std::optional<QString> cover = std::nullopt,
                          qint64 originalId = 0)
{
    LibraryTrack track;
    track.id = id;
    track.originalId = originalId;
    track.title = QStringLiteral("Title");
    track.artist = QStringLiteral("Artist");
    track.albumId = QStringLiteral("album-9");
    track.albumName = QStringLiteral("Album");
    track.duration = duration;
    track.coverURL = std::move(cover);
    return track;
}

// Only the id is filled in: the tests use these items to make the shelf non-empty, which changes
// where steps and toggles go.
RecordAlbumItem record(const QString& id)
{
    RecordAlbumItem item;
    item.id = id;
    return item;
}

} // namespace

TEST_F(MusicControllerTest, StartsOnTheDemoListAndStepsAroundBothEnds)
{
    MusicController& music = make();
    // The ambient colour reads no cover until a view asks for it.
    EXPECT_TRUE(artwork.asked.isEmpty());
    ASSERT_EQ(music.tracks().size(), 6);
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("demo-1"));
    EXPECT_EQ(music.ambientColor(), QColor(0xFF, 0x6B, 0x6B));   // the first record's accent

    const int trigger = music.flipTrigger();
    // From index 0 a step back wraps to the sixth record, and the step forward below wraps from
    // there to the first. The trigger grows by one per step in either direction, so the direction
    // has to be read separately.
    music.step(-1);
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("demo-6"));
    EXPECT_EQ(music.currentTrack().position, 0);
    EXPECT_EQ(music.flipTrigger(), trigger + 1);
    EXPECT_EQ(music.lastFlipDirection(), -1);
    EXPECT_EQ(music.ambientColor(), QColor(0xF9, 0x73, 0x16));

    music.step(1);
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("demo-1"));
    EXPECT_EQ(music.lastFlipDirection(), 1);
    ASSERT_EQ(flipSounds.flips.size(), 2);
    // The first half of a recorded flip tells whether it was a rapid one. It is false for a plain
    // step and true for a held flip.
    EXPECT_FALSE(flipSounds.flips[0].first);
    EXPECT_FLOAT_EQ(flipSounds.flips[0].second, 0.78f);

    // The setting is read at the time of the step, so switching it off silences the next flip
    // without rebuilding the controller.
    settings.setEnableFlipSound(false);
    music.step(1);
    EXPECT_EQ(flipSounds.flips.size(), 2);
}

TEST_F(MusicControllerTest, OutOfRangeIndexReadsTheFirstDemoRecord)
{
    MusicController& music = make();
    settings.setSourcePrefRaw(rawValue(SourcePreference::netease));   // no tool: only a HUD
    // Lets the queued preference handler finish first, so that it cannot run after the poll result
    // and disturb the list under test.
    settle();
    // A one-record live list with the index pushed past it by the demo switch.
    music.applyPollResult(live(QStringLiteral("x"), MusicSource::spotify, true), SourcePreference::autoDetect);
    // With one record in the list, the previous and the next index both wrap back to the record
    // itself, so the three reads agree.
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("x"));
    EXPECT_EQ(music.previousTrack().id, QStringLiteral("x"));
    EXPECT_EQ(music.nextTrack().id, QStringLiteral("x"));
}

TEST_F(MusicControllerTest, HeldFlipAcceleratesAndSettlesOnRelease)
{
    MusicController& music = make();
    // The first flip happens at once, without waiting for the timer, and is already marked as
    // rapid.
    music.beginHoldFlip(1);
    EXPECT_TRUE(music.isRapidFlipping());
    ASSERT_EQ(flipSounds.flips.size(), 1);
    EXPECT_TRUE(flipSounds.flips[0].first);

    // Each wait is 8 ms shorter than the one before until it reaches the floor: after 97 the next
    // would be 89, which is held at 90 and stays there.
    const QList<int> gaps{145, 137, 129, 121, 113, 105, 97, 90, 90};
    for (int gap : gaps) {
        const qsizetype before = flipSounds.flips.size();
        // Stopping 1 ms short and then adding that millisecond pins the gap from both sides: a
        // flip that came early or late would fail one of the two checks.
        scheduler.advance(gap - 1);
        EXPECT_EQ(flipSounds.flips.size(), before) << "gap " << gap;
        scheduler.advance(1);
        EXPECT_EQ(flipSounds.flips.size(), before + 1) << "gap " << gap;
    }
    // One immediate flip plus nine timed ones make ten steps from index 0, and 10 modulo 6 is 4,
    // the fifth record.
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("demo-5"));   // ten steps on six records

    // Release leaves the record playing and sounds one settle. The long advance afterwards proves
    // that the repeating timer was cancelled, as a live one would flip again within 90 ms.
    music.endHoldFlip();
    EXPECT_FALSE(music.isRapidFlipping());
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(flipSounds.settles.size(), 1);
    const qsizetype flips = flipSounds.flips.size();
    scheduler.advance(1000);
    EXPECT_EQ(flipSounds.flips.size(), flips);
}

TEST_F(MusicControllerTest, HoldWithOneRecordIsOneOrdinaryStep)
{
    MusicController& music = make();
    // The track is shown with playback off, so the check after the release can tell whether ending
    // the hold wrongly started it.
    music.showLibraryTrack(libraryTrack(QStringLiteral("t1")), LibraryBackend::spotify, false);
    music.beginHoldFlip(1);
    EXPECT_FALSE(music.isRapidFlipping());
    ASSERT_EQ(flipSounds.flips.size(), 1);
    EXPECT_FALSE(flipSounds.flips[0].first);
    // No rapid flip began, so the release has nothing to finish: it must neither start playback
    // nor sound a settle.
    music.endHoldFlip();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(flipSounds.settles.isEmpty());
}

TEST_F(MusicControllerTest, HeldFlipOnNetEaseStartsOneTrackOnlyOnRelease)
{
    MusicController& music = makeWithFourNetEaseRecords();

    music.beginHoldFlip(1);
    // The flips fall at 0, 145 and 282 ms and move the list from ncm-1 to ncm-4. Records passed on
    // the way must not be started, or a hold would launch a tool run for every flip.
    scheduler.advance(145 + 137);
    EXPECT_TRUE(ncmRuns(QStringLiteral("play")).isEmpty());
    music.endHoldFlip();

    // The run is a detached process, so its record may appear only some time after endHoldFlip()
    // returns. The exact count then shows that only the record landed on was played.
    const auto runs = awaitNcmRuns(QStringLiteral("play"), 1);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], (QStringList{"play", "--song", "--encrypted-id", "enc4"}));
    EXPECT_EQ(netEasePlayer.lastStartedId(), QStringLiteral("ncm-4"));
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("正在播放：Song ncm-4"));
}

TEST_F(MusicControllerTest, HeldFlipThroughTheShelfSendsNoSecondPlayOnRelease)
{
    MusicController& music = makeWithFourNetEaseRecords();
    // With items on the shelf, flips go to the shelf instead of moving the controller's own list.
    shelf.items = {record(QStringLiteral("a")), record(QStringLiteral("b"))};
    shelf.currentBackend = LibraryBackend::netease;

    music.beginHoldFlip(1);
    scheduler.advance(145);
    music.endHoldFlip();
    // The shelf's dispatch started each record it stepped to.
    EXPECT_EQ(shelf.calls, (QStringList{"next 0", "next 0"}));
    // The shown record counts as started after the release although the controller sent no play.
    // This is why the toggle below pauses it instead of starting it.
    EXPECT_EQ(netEasePlayer.lastStartedId(), music.currentTrack().id);
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("正在播放：") + music.currentTrack().title);

    // A later command lands after anything the release might have sent.
    systemMedia.available = false;
    music.togglePlayPause();
    // With media control unavailable the pause has to go through ncm-cli, so its run serves as a
    // marker: once it is seen, a missing play can be trusted to be missing.
    ASSERT_EQ(awaitNcmRuns(QStringLiteral("pause"), 1).size(), 1);
    EXPECT_TRUE(ncmRuns(QStringLiteral("play")).isEmpty());
}

TEST_F(MusicControllerTest, StepOnAFilledShelfGoesThroughTheStoreAndPollsOnce)
{
    MusicController& music = make();
    shelf.items = {record(QStringLiteral("a")), record(QStringLiteral("b"))};
    shelf.currentBackend = LibraryBackend::spotify;
    const QList<TrackInfo> before = music.tracks();
    // The second argument marks a step as rapid, which is the flag the recorded flip carries
    // below. The two steps follow each other with no time between them, so both would have a
    // follow-up poll due at the same moment.
    music.step(1, true);
    music.step(-1, true);
    EXPECT_EQ(shelf.calls, (QStringList{"next 0", "previous 0"}));
    // The shelf does the stepping here, so the controller's own list has to stay as it was.
    EXPECT_EQ(music.tracks(), before);
    EXPECT_TRUE(flipSounds.flips[1].first);

    // Only the newest step's follow-up poll survives.
    const int fetches = systemMedia.fetches;
    // Under this preference polls read the system media fake, whose fetch counter makes them
    // visible. The change itself causes one fetch at once, which is why the count is taken again
    // before time is advanced.
    settings.setSourcePrefRaw(rawValue(SourcePreference::systemMedia));
    settle();
    const int afterPreference = systemMedia.fetches;
    EXPECT_EQ(afterPreference, fetches + 1);
    // The follow-up poll is due 350 ms after the step. If the first step's poll had survived too,
    // the count would rise by two at that point instead of one.
    scheduler.advance(349);
    EXPECT_EQ(systemMedia.fetches, afterPreference);
    scheduler.advance(1);
    settle();
    EXPECT_EQ(systemMedia.fetches, afterPreference + 1);
}

TEST_F(MusicControllerTest, PlayerStepCommandsByActiveSource)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    // Script commands are sent only to an app that is running, so without these two lines the
    // Spotify and Music cases would record no script.
    workspace.setRunning(QString::fromLatin1(SpotifyAppPoll::kBundleId), true);
    workspace.setRunning(MusicAppBridge::kMusicAppBundleId, true);
    MusicController& music = make();

    // An empty expectation is a check as well: that channel must stay silent. For local files none
    // of the three channels may hear anything.
    struct Case {
        MusicSource source;
        int delta;
        QString script;          // expected app script, if any
        QStringList ncm;         // expected ncm-cli arguments, if any
        QStringList media;       // expected media-control arguments, if any
    };
    const QList<Case> cases{
        {MusicSource::spotify, 1, "tell application \"Spotify\" to next track", {}, {}},
        {MusicSource::appleMusic, -1, "tell application \"Music\" to previous track", {}, {}},
        {MusicSource::netease, -1, {}, {"prev"}, {}},
        {MusicSource::systemMedia, 1, {}, {}, {"next-track"}},
        {MusicSource::qqMusic, -1, {}, {}, {"previous-track"}},
        {MusicSource::localFiles, 1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        runner.clearScripts();
        systemMedia.sent.clear();
        // Recorded tool runs pile up over the whole test, unlike the scripts and media commands
        // cleared above, so a new run is recognised by the count growing past this one.
        const qsizetype stepRuns = ncmRuns(QStringLiteral("prev")).size();
        const qsizetype flips = flipSounds.flips.size();
        LiveTrack one = live(QStringLiteral("one-%1").arg(int(c.source)), c.source, true);
        music.applyPollResult(one, SourcePreference::autoDetect);

        music.step(c.delta);
        const QStringList scripts = runner.scripts();
        EXPECT_EQ(scripts.isEmpty() ? QString() : scripts.first(), c.script) << int(c.source);
        // Waiting makes sense only where a run is expected. For the other sources there is nothing
        // to wait for, so the runs are read as they stand.
        const auto runs = c.ncm.isEmpty() ? ncmRuns(QStringLiteral("prev"))
                                          : awaitNcmRuns(QStringLiteral("prev"), stepRuns + 1);
        EXPECT_EQ(runs.size() > stepRuns ? runs.last() : QStringList(), c.ncm) << int(c.source);
        EXPECT_EQ(systemMedia.sent.isEmpty() ? QStringList() : systemMedia.sent.first(), c.media);
        ASSERT_EQ(flipSounds.flips.size(), flips + 1);
        EXPECT_FALSE(flipSounds.flips.last().first);
        // For a live record the player decides what comes next, so the step only sends a command.
        // The list changes when a later poll reports the new track.
        EXPECT_EQ(music.currentTrack().id, one.track.id);   // the list itself does not move
    }
}

// Under a shelf source without a player of its own, the toggle goes to the
// player of the record the poll found, in that player's own words.
TEST_F(MusicControllerTest, PlayerToggleCommandsByActiveSource)
{
    workspace.setRunning(QString::fromLatin1(SpotifyAppPoll::kBundleId), true);
    workspace.setRunning(MusicAppBridge::kMusicAppBundleId, true);
    shelf.currentBackend = LibraryBackend::netease;
    MusicController& music = make();

    // The local player's fake only counts its toggles, so that expectation is a number and is
    // compared with the difference from the count taken before the case.
    struct Case {
        MusicSource source;
        QString script;          // expected app script, if any
        QStringList media;       // expected media-control arguments, if any
        int localToggles;
    };
    const QList<Case> cases{
        {MusicSource::spotify, "tell application \"Spotify\" to playpause", {}, 0},
        {MusicSource::appleMusic, "tell application \"Music\" to playpause", {}, 0},
        {MusicSource::systemMedia, {}, {"toggle-play-pause"}, 0},
        {MusicSource::qqMusic, {}, {"toggle-play-pause"}, 0},
        {MusicSource::netease, {}, {"pause"}, 0},   // a live record is not started again
        {MusicSource::localFiles, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.source));
        runner.clearScripts();
        systemMedia.sent.clear();
        const int localToggles = localMusic.toggleCalls;
        music.applyPollResult(live(QStringLiteral("one-%1").arg(int(c.source)), c.source, true),
                              SourcePreference::autoDetect);
        music.togglePlayPause();
        // The poll reports each record as playing, so one toggle has to end in a pause. NetEase is
        // sent an explicit pause, while the other media-control sources get the toggle command.
        EXPECT_FALSE(music.isPlaying());
        EXPECT_EQ(runner.scripts(), c.script.isEmpty() ? QStringList{} : QStringList{c.script});
        EXPECT_EQ(systemMedia.sent, c.media.isEmpty() ? QList<QStringList>{} : QList<QStringList>{c.media});
        EXPECT_EQ(localMusic.toggleCalls - localToggles, c.localToggles);
    }
}

// Each place a record plays hears the step and the toggle of the record the
// controller shows, and no other player hears of them. A player handed each
// shown record also gets the record a flip shows.
TEST_F(MusicControllerTest, StepAndToggleReachThePlayerOfTheShownRecord)
{
    // Only the NetEase fake is built with true, and it is the only one expected to hear a start
    // for a record that a flip shows.
    RecordingPlayerCommands demo, netEase{true}, musicApp, spotifyApp, local, qqMusic, system;
    PlayerCommandsBySource fakes{{.demo = demo,
                                  .netease = netEase,
                                  .appleMusic = musicApp,
                                  .spotify = spotifyApp,
                                  .localFiles = local,
                                  .qqMusic = qqMusic,
                                  .systemMedia = system}};
    const QList<RecordingPlayerCommands*> all{&demo, &netEase, &musicApp, &spotifyApp, &local, &qqMusic, &system};
    shelf.currentBackend = LibraryBackend::netease;   // no player of its own: the controller commands
    MusicControllerServices withFakes = services();
    withFakes.players = &fakes;
    // The controller is built here by hand because make() takes no services, and the fakes have to
    // be in place when it is constructed.
    controller = std::make_unique<MusicController>(settings, scheduler, withFakes);
    nowPlaying.hand(controller.get());
    settle();
    MusicController& music = *controller;

    const auto showLive = [&](MusicSource source) {
        // The source is captured by value because the returned function runs later, when the
        // parameter of showLive no longer exists.
        return [&music, source] { music.applyPollResult(live(QStringLiteral("one"), source, true), SourcePreference::autoDetect); };
    };
    struct Case {
        const char* what;
        std::function<void()> show;
        int delta;
        RecordingPlayerCommands& player;
        QStringList heard;
    };
    // The demo case has to stay first: its show step does nothing and relies on the list a new
    // controller starts with, which the later cases replace.
    const QList<Case> cases{
        {"demo records flip by themselves", [] {}, 1, demo, {"toggle play demo-2"}},
        {"NetEase list", [&] { music.applyNetEaseTracks({neteaseRecord("n1", "e1"), neteaseRecord("n2", "e2")}); }, 1,
         netEase, {"forget", "start n2", "toggle play n2"}},
        {"NetEase", showLive(MusicSource::netease), -1, netEase, {"step -1", "toggle play one"}},
        {"Music app", showLive(MusicSource::appleMusic), 1, musicApp, {"step 1", "toggle play one"}},
        {"Spotify app", showLive(MusicSource::spotify), -1, spotifyApp, {"step -1", "toggle play one"}},
        {"local files", showLive(MusicSource::localFiles), 1, local, {"step 1", "toggle play one"}},
        {"QQ Music", showLive(MusicSource::qqMusic), 1, qqMusic, {"step 1", "toggle play one"}},
        {"system media", showLive(MusicSource::systemMedia), -1, system, {"step -1", "toggle play one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (RecordingPlayerCommands* player : all)
            player->calls.clear();
        c.show();
        // Live records arrive playing, so playback is switched off to make the toggle a request to
        // play in every case. It comes after show(), which would otherwise set the state again.
        music.setIsPlaying(false);
        music.step(c.delta);
        music.togglePlayPause();
        for (RecordingPlayerCommands* player : all)
            EXPECT_EQ(player->calls, player == &c.player ? c.heard : QStringList{});
    }
}

TEST_F(MusicControllerTest, AppCommandsNeedTheAppRunning)
{
    // A command for an app that is not running is dropped, not kept for later: once Spotify runs,
    // the script list holds just the one command sent after that.
    musicApp.send(QStringLiteral("playpause"));
    spotifyApp.send(QStringLiteral("pause"));
    EXPECT_TRUE(runner.scripts().isEmpty());
    workspace.setRunning(QString::fromLatin1(SpotifyAppPoll::kBundleId), true);
    spotifyApp.send(QStringLiteral("pause"));
    EXPECT_EQ(runner.scripts(), QStringList{"tell application \"Spotify\" to pause"});
}

TEST_F(MusicControllerTest, ToggleUnderSpotifyShowsNoHudAndCopiesTheProviderState)
{
    shelf.currentBackend = LibraryBackend::spotify;
    shelf.items = {record(QStringLiteral("a"))};
    MusicController& music = make();
    music.togglePlayPause();
    EXPECT_TRUE(spotify.toggle.started);
    // The provider has not answered yet, so the controller keeps the old state instead of guessing
    // the new one.
    EXPECT_FALSE(music.isPlaying());
    spotify.toggle.finish();
    // The controller takes up the provider's answer through the event loop, so the new state may
    // not be there yet when finish() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return music.isPlaying(); }, 5000));
    EXPECT_FALSE(music.hudMessageValue().has_value());
}

TEST_F(MusicControllerTest, ToggleUnderAppleMusicShowsTheHudAfterTheProviderReturns)
{
    shelf.currentBackend = LibraryBackend::appleMusic;
    // The shelf is empty in this test. A provider that is already playing is what sends the toggle
    // to Apple Music; with an idle one the shown demo record would be toggled instead.
    appleMusic.playing = true;
    MusicController& music = make();
    music.setIsPlaying(true);
    music.togglePlayPause();
    // The message names the resulting state, which is known only after the provider has finished,
    // so nothing may be shown before that.
    EXPECT_FALSE(music.hudMessageValue().has_value());
    appleMusic.toggle.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return music.hudMessageValue().has_value(); }, 5000));
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("已暂停"));
}

// Before any source is chosen the shelf is empty and the default source's
// player holds nothing: the toggle pauses and resumes the demo record shown
// instead of claiming to resume a player that never plays. Once the shelf has
// records, the source's player answers again.
TEST_F(MusicControllerTest, ToggleOverAnEmptyShelfPausesAndResumesTheDemo)
{
    shelf.currentBackend = LibraryBackend::appleMusic;
    MusicController& music = make();
    ASSERT_EQ(music.activeSource(), MusicSource::demo);
    music.setIsPlaying(true);

    music.togglePlayPause();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("已暂停"));
    music.togglePlayPause();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("继续播放"));
    EXPECT_FALSE(appleMusic.toggle.started);

    // One record on the shelf is enough to hand the toggle back to the source's player, although
    // the controller still shows its demo list.
    shelf.items = {record(QStringLiteral("a"))};
    music.togglePlayPause();
    EXPECT_TRUE(appleMusic.toggle.started);
}

TEST_F(MusicControllerTest, AFollowedSystemTrackOverAnIdleShelfIsDrivenThroughTheCentre)
{
    // Apple Music, the default source, has no library here: the shelf is empty.
    ASSERT_EQ(shelf.currentBackend, LibraryBackend::appleMusic);
    MusicController& music = make();
    MediaControlPayload report;
    report.title = QStringLiteral("Song");
    report.playing = true;
    report.bundleIdentifier = QStringLiteral("spotify");   // a player of the app's own kind, read from the centre
    // The track belongs to Spotify but was read from the system's media centre, so commands have
    // to go back the same way. The app is not set as running here, and no script may be sent.
    music.applyPollResult(SystemMediaBridge::liveTrack(report, QDateTime::currentDateTimeUtc()),
                          SourcePreference::systemMedia);
    ASSERT_EQ(music.activeSource(), MusicSource::spotify);

    music.togglePlayPause();
    EXPECT_FALSE(music.isPlaying());
    music.step(1, false, false);
    // The media-control seek takes whole seconds, and the fraction is cut off rather than rounded:
    // 83.9 becomes 83.
    music.seek(83.9);
    EXPECT_EQ(systemMedia.sent, (QList<QStringList>{{"toggle-play-pause"}, {"next-track"}, {"seek", "83"}}));
    EXPECT_FALSE(appleMusic.toggle.started);
    EXPECT_TRUE(appleMusic.seeks.isEmpty());
    EXPECT_TRUE(runner.scripts().isEmpty());

    // The demo records over the same shelf seek nothing outside.
    systemMedia.sent.clear();
    // The old controller is destroyed before the next is built, so that no second one reacts to
    // the shared fakes.
    controller.reset();
    MusicController& fresh = make();
    ASSERT_EQ(fresh.activeSource(), MusicSource::demo);
    fresh.seek(12);
    EXPECT_TRUE(systemMedia.sent.isEmpty());
}

TEST_F(MusicControllerTest, ToggleUnderLocalFilesCopiesTheProviderState)
{
    shelf.currentBackend = LibraryBackend::localFiles;
    MusicController& music = make();
    music.togglePlayPause();
    // Unlike the Spotify and Apple Music toggles, this one has its result as soon as the call
    // returns, so no waiting is needed.
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("继续播放"));
}

TEST_F(MusicControllerTest, ToggleUnderNetEaseStartsThenPausesThenResumes)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    shelf.currentBackend = LibraryBackend::netease;
    MusicController& music = make();
    TrackInfo record = neteaseRecord(QStringLiteral("ncm-7"), QStringLiteral("enc7"));
    // The original id is optional: when a record has one, it is passed along after the encrypted
    // id.
    record.neteaseOriginalId = QStringLiteral("7");
    music.applyNetEaseTracks({record, neteaseRecord(QStringLiteral("ncm-8"), QStringLiteral("enc8"))});

    music.togglePlayPause();   // play: the record has not been started yet
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("继续播放"));
    EXPECT_EQ(awaitNcmRuns(QStringLiteral("play"), 1).value(0),
              (QStringList{"play", "--song", "--encrypted-id", "enc7", "--original-id", "7"}));

    music.togglePlayPause();   // pause through media-control when it is installed
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(systemMedia.sent, QList<QStringList>{{"pause"}});
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("已暂停"));

    // The same two actions now have to use the tool's own commands. The record was started above,
    // so playing again is a resume and not a second play.
    systemMedia.available = false;
    music.togglePlayPause();   // resume through ncm-cli without it
    EXPECT_EQ(awaitNcmRuns(QStringLiteral("resume"), 1), QList<QStringList>{{"resume"}});
    music.togglePlayPause();
    EXPECT_EQ(awaitNcmRuns(QStringLiteral("pause"), 1), QList<QStringList>{{"pause"}});
}

TEST_F(MusicControllerTest, NetEaseCommandsRunDetachedWithoutWaitingForTheTool)
{
    // Every player command takes a while and leaves a mark when it ends.
    const QString ended = home.path() + QStringLiteral("/ended");
    // Only the three player commands are slowed down. The mark is written after the sleep, so if
    // the controller waited for even the first run, the file would exist by the time the toggles
    // return.
    tools.addScript(QStringLiteral("ncm-cli"),
                    QStringLiteral("case \"$1\" in play|pause|resume) sleep 2; touch '%1' ;; esac").arg(ended).toUtf8());
    // Without media control every one of the three toggles has to go through ncm-cli, and so
    // through the slow script.
    systemMedia.available = false;
    shelf.currentBackend = LibraryBackend::netease;
    MusicController& music = make();
    music.applyNetEaseTracks({neteaseRecord(QStringLiteral("ncm-1"), QStringLiteral("enc1"))});

    music.togglePlayPause();   // play
    music.togglePlayPause();   // pause
    music.togglePlayPause();   // resume
    EXPECT_FALSE(QFileInfo::exists(ended)) << "the controller waited for a run to end";
    // Detached runs may start in any order: wait for each one.
    EXPECT_EQ(awaitNcmRuns(QStringLiteral("resume"), 1).size(), 1);
    EXPECT_EQ(awaitNcmRuns(QStringLiteral("play"), 1).size(), 1);
    EXPECT_EQ(awaitNcmRuns(QStringLiteral("pause"), 1).size(), 1);
}

TEST_F(MusicControllerTest, OptionLikeNetEaseIdsNeverReachTheTool)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    shelf.currentBackend = LibraryBackend::netease;
    MusicController& music = make();
    // An id that begins with a dash would be read by the command line as an option. The encrypted
    // id is needed to play, so a bad one stops the command, while the original id can simply be
    // dropped.
    TrackInfo unsafe = neteaseRecord(QStringLiteral("ncm-1"), QStringLiteral("--help"));
    TrackInfo unsafeOriginal = neteaseRecord(QStringLiteral("ncm-2"), QStringLiteral("enc2"));
    unsafeOriginal.neteaseOriginalId = QStringLiteral("-1");
    music.applyNetEaseTracks({unsafe});
    music.togglePlayPause();   // the record's id reads as an option: nothing plays
    music.togglePlayPause();
    music.applyNetEaseTracks({unsafeOriginal});
    music.togglePlayPause();   // the option-like original id is left out
    const auto runs = awaitNcmRuns(QStringLiteral("play"), 1);
    // A single play, for the second record, shows that the two toggles on the first one launched
    // none.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], (QStringList{"play", "--song", "--encrypted-id", "enc2"}));
}

TEST_F(MusicControllerTest, SeekClampsThePositionAndRoutesByLibrarySource)
{
    MusicController& music = make();
    music.showLibraryTrack(libraryTrack(QStringLiteral("t")), LibraryBackend::localFiles,
                           true);
    shelf.currentBackend = LibraryBackend::localFiles;
    music.seek(-5);
    EXPECT_EQ(music.currentTrack().position, 0);
    music.seek(1000);
    EXPECT_EQ(music.currentTrack().position, 200);
    // The local player gets the lower bound applied but the upper value as asked: -5 arrives as 0
    // and 1000 stays 1000, while the shown position stops at the track's 200 s.
    EXPECT_EQ(localMusic.seeks, (QList<double>{0, 1000}));

    // The record on screen stays the same from here on and only the shelf's backend changes, so
    // the differences below come from the backend alone.
    shelf.currentBackend = LibraryBackend::netease;
    struct Case {
        double seconds;
        QList<QStringList> sent;
    };
    // Infinity and NaN send nothing at all. A huge finite value is still a valid wish to go to the
    // end, so it is limited to 200 before it becomes a whole number that could not hold it.
    const QList<Case> cases{
        {83.9, {{"seek", "83"}}},
        {1000, {{"seek", "200"}}},   // whole seconds within the track
        {-5, {{"seek", "0"}}},
        {std::numeric_limits<double>::infinity(), {}},
        {std::nan(""), {}},
        {1e300, {{"seek", "200"}}},
    };
    for (const Case& c : cases) {
        systemMedia.sent.clear();
        music.seek(c.seconds);
        EXPECT_EQ(systemMedia.sent, c.sent) << c.seconds;
    }

    shelf.currentBackend = LibraryBackend::spotify;
    music.seek(12.5);
    shelf.currentBackend = LibraryBackend::appleMusic;
    music.seek(std::nan(""));
    // Spotify receives the fraction unchanged, and for Apple Music a NaN is turned into 0 instead
    // of being dropped.
    EXPECT_EQ(spotify.seeks, QList<double>{12.5});
    EXPECT_EQ(appleMusic.seeks, QList<double>{0});
}

TEST_F(MusicControllerTest, NewerHudMessageStaysItsFullTime)
{
    MusicController& music = make();
    music.showHUD(QStringLiteral("first"));
    // A message stays for 1300 ms. The first would end at 1300 and the second, shown at 1000, at
    // 2300, so a timer left over from the first would clear the second far too early.
    scheduler.advance(1000);
    music.showHUD(QStringLiteral("second"));
    scheduler.advance(1299);
    EXPECT_EQ(music.hudMessage(), QStringLiteral("second"));
    scheduler.advance(1);
    EXPECT_FALSE(music.hudMessageValue().has_value());
}

TEST_F(MusicControllerTest, TickAdvancesNetEasePlaybackAndMovesTheDemoOn)
{
    shelf.currentBackend = LibraryBackend::netease;
    MusicController& music = make();
    music.setIsPlaying(true);
    // Demo record 1 lasts 248 s: bring it to 247.7 s.
    music.seek(247.7);
    // A tick adds half a second: 247.7 becomes 248.2, which is past the end, so the demo moves to
    // its next record at position 0. This is no flip by the user and makes no sound.
    scheduler.advance(MusicController::kPlaybackTickMs);
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("demo-2"));
    EXPECT_EQ(music.currentTrack().position, 0);
    EXPECT_TRUE(flipSounds.flips.isEmpty());

    scheduler.advance(MusicController::kPlaybackTickMs);
    EXPECT_DOUBLE_EQ(music.currentTrack().position, 0.5);

    // Under Spotify the tick leaves the position alone, so the half second gained under NetEase
    // stays as it is.
    shelf.currentBackend = LibraryBackend::spotify;
    scheduler.advance(MusicController::kPlaybackTickMs);
    EXPECT_DOUBLE_EQ(music.currentTrack().position, 0.5);

    // Paused, the tick's timer stops: one timer fewer waits.
    const int whilePlaying = scheduler.pendingCount();
    music.setIsPlaying(false);
    EXPECT_EQ(scheduler.pendingCount(), whilePlaying - 1);
}

TEST_F(MusicControllerTest, TickHoldsALiveTrackAtItsEnd)
{
    shelf.currentBackend = LibraryBackend::netease;
    MusicController& music = make();
    music.showLibraryTrack(libraryTrack(QStringLiteral("enc"), 1.2), LibraryBackend::netease,
                           true);
    // Three ticks would add up to 1.5 s, but the position is held at the length of 1.2 s. A live
    // track does not move on by itself as a demo record does.
    scheduler.advance(3 * MusicController::kPlaybackTickMs);
    EXPECT_DOUBLE_EQ(music.currentTrack().position, 1.2);
    EXPECT_EQ(music.tracks().size(), 1);
}

TEST_F(MusicControllerTest, ShowLibraryTrackBuildsOneRecord)
{
    MusicController& music = make();
    artwork.cover = QImage(640, 640, QImage::Format_RGB32);
    const int trigger = music.flipTrigger();
    // The length of 0.2 s is below the minimum the controller accepts and is raised to 1, so a
    // record never has a length near zero.
    LibraryTrack track = libraryTrack(QStringLiteral("abc"), 0.2, QStringLiteral("https://img.example/c.jpg"));
    track.genre = GenreShelf::jazzSoul;
    music.showLibraryTrack(track, LibraryBackend::spotify, true);

    ASSERT_EQ(music.tracks().size(), 1);
    const TrackInfo shown = music.currentTrack();
    // The id is the source's display name, a dash and the library id, which keeps equal ids from
    // different sources apart.
    EXPECT_EQ(shown.id, QStringLiteral("Spotify-abc"));
    EXPECT_EQ(shown.source, MusicSource::spotify);
    EXPECT_EQ(shown.album, QStringLiteral("Album"));
    EXPECT_EQ(shown.genre, genreShortName(GenreShelf::jazzSoul));
    EXPECT_EQ(shown.duration, 1);
    EXPECT_TRUE(shown.isLiked);
    EXPECT_EQ(shown.position, 0);
    EXPECT_EQ(shown.artworkURL, QUrl(QStringLiteral("https://img.example/c.jpg")));
    ASSERT_TRUE(shown.artworkData.has_value());
    // The artwork is kept as encoded image bytes, so it has to be decoded before its size can be
    // checked. A cover of 640 pixels is small enough to pass through unscaled.
    EXPECT_EQ(QImage::fromData(*shown.artworkData).width(), 640);
    EXPECT_EQ(artwork.loads.last(), QStringLiteral("https://img.example/c.jpg|album-9"));
    EXPECT_FALSE(shown.neteaseEncryptedId.has_value());
    EXPECT_EQ(music.flipTrigger(), trigger + 1);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.activeSource(), MusicSource::spotify);
    EXPECT_EQ(music.lastLiveTrackId(), QStringLiteral("Spotify-abc"));
    EXPECT_EQ(lyrics.requested.last(), QStringLiteral("Spotify-abc"));

    // A very large cover is handed over at a size the views can use.
    artwork.cover = QImage(3000, 1500, QImage::Format_RGB32);
    music.showLibraryTrack(track, LibraryBackend::spotify, true);
    // The longer side is limited to 1024 and the proportions are kept: 3000 by 1500 becomes 1024
    // by 512.
    EXPECT_EQ(QImage::fromData(*music.currentTrack().artworkData).size(), QSize(1024, 512));

    // With no cover to load and a text that is no usable address, both artwork fields must stay
    // empty rather than keep those of the record shown before.
    artwork.cover.reset();
    music.showLibraryTrack(libraryTrack(QStringLiteral("enc"), 99, QStringLiteral("not a url"), 42),
                           LibraryBackend::netease, false);
    const TrackInfo netEase = music.currentTrack();
    EXPECT_EQ(netEase.id, QString::fromUtf8("网易云音乐-enc"));
    // Only NetEase records carry these two ids, which are what its play command is built from. The
    // number 42 is stored as text.
    EXPECT_EQ(netEase.neteaseEncryptedId, QStringLiteral("enc"));
    EXPECT_EQ(netEase.neteaseOriginalId, QStringLiteral("42"));
    EXPECT_FALSE(netEase.artworkURL.has_value());
    EXPECT_FALSE(netEase.artworkData.has_value());
}

TEST_F(MusicControllerTest, LyricsLandOnTheirRecordEvenWhenNoLongerCurrent)
{
    MusicController& music = make();
    music.showLibraryTrack(libraryTrack(QStringLiteral("a")), LibraryBackend::localFiles, true);
    ASSERT_EQ(lyrics.completions.size(), 1);
    music.applyNetEaseTracks({neteaseRecord("x", "ex"), neteaseRecord("Spotify-a", "e")});
    // The fake keeps the completion, so the test can answer after the list has been replaced. An
    // empty answer must change nothing.
    lyrics.completions.first()({});
    EXPECT_TRUE(music.tracks()[1].syncedLyrics.isEmpty());
    // This request was made for a local record, whose id has a different prefix from Spotify-a, so
    // its lyrics find no record in the new list.
    lyrics.completions.first()({LyricLine{0, 1.0, QStringLiteral("line")}});
    EXPECT_TRUE(music.tracks()[1].syncedLyrics.isEmpty());   // a different id: nothing
    // Lyrics are matched by id and not by position: they reach the second record while the first
    // is the current one.
    music.applySyncedLyrics({LyricLine{0, 1.0, QStringLiteral("line")}}, QStringLiteral("Spotify-a"));
    EXPECT_EQ(music.tracks()[1].syncedLyrics.size(), 1);
}

TEST_F(MusicControllerTest, SourcePreferenceChangeIsHandledOnceAfterItIsStored)
{
    MusicController& music = make();
    QList<TrackInfo> many;
    for (int i = 0; i < 14; ++i)
        many.append(neteaseRecord(QStringLiteral("n%1").arg(i), QStringLiteral("e%1").arg(i)));
    music.applyNetEaseTracks(many);
    // Index 12 is chosen to lie beyond the six demo records, so that the switch below has to
    // correct it.
    music.step(12);
    ASSERT_EQ(music.currentIndex(), 12);

    settings.setSourcePrefRaw(rawValue(SourcePreference::demo));
    EXPECT_EQ(music.activeSource(), MusicSource::netease);   // not yet: the handler runs queued
    settle();
    EXPECT_EQ(music.tracks(), music.demoTracks());
    // The index is limited to the last demo record and not wrapped: 12 modulo 6 would have given
    // 0.
    EXPECT_EQ(music.currentIndex(), 5);
    EXPECT_EQ(music.activeSource(), MusicSource::demo);

    music.step(1);
    settings.setSourcePrefRaw(rawValue(SourcePreference::demo));
    settle();
    EXPECT_EQ(music.currentIndex(), 0);   // the same preference again changes nothing

    settings.setSourcePrefRaw(rawValue(SourcePreference::netease));
    settle();
    // This test adds no ncm-cli, so choosing NetEase can only report that the tool was not found.
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("未检测到 ncm-cli"));
}

TEST_F(MusicControllerTest, AmbientColourFollowsTheArtworkRevision)
{
    MusicController& music = make();
    music.ambientColor();   // a view shows it
    const qsizetype asked = artwork.asked.size();
    artwork.announce();
    settle();
    // Once the colour has been read, a new artwork revision makes the controller ask for the
    // current record's cover again by itself, and just once.
    EXPECT_EQ(artwork.asked.size(), asked + 1);
    EXPECT_EQ(artwork.asked.last(), music.currentTrack().id);
}

/*
 * These tests drive playback from the shelf through the store: which track comes next, which
 * backend gets it, and what the now-playing target shows. For NetEase they also follow the
 * launcher through its tool run, its confirmation and its focus guard. Two kinds of time are
 * mixed: delays run on a fake scheduler that moves when a test advances it, while tool runs are
 * real processes that need the event loop. A test therefore waits for the process to reach a known
 * state before it advances the scheduler.
 */
#include "library/record_library_store.h"
#include "library/system_now_playing.h"

#include "sources/netease/app_focus_guard.h"
#include "sources/netease/netease_launcher.h"
#include "sources/netease/netease_library_source.h"
#include "support/fake_now_playing_target.h"
#include "support/scripted_now_playing_centre.h"
#include "support/fake_store_services.h"
#include "support/fake_workspace.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QMutex>
#include <QTest>

#include <QProcess>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

namespace {

// The title is made from the id, so tests can work out expected titles, such as "Title b-t1",
// without looking them up.
LibraryTrack playbackTrack(const QString& id, qint64 originalId = 0)
{
    LibraryTrack t;
    t.id = id;
    t.originalId = originalId;
    t.title = QStringLiteral("Title ") + id;
    return t;
}

// Track ids carry the record's id and the position: `record("b", 2)` holds "b-t0" and "b-t1". A
// played id thus tells both where it came from and which track it was.
RecordAlbumItem record(const QString& id, int trackCount)
{
    RecordAlbumItem item;
    item.id = id;
    for (int i = 0; i < trackCount; ++i)
        item.tracks.append(playbackTrack(id + QStringLiteral("-t%1").arg(i)));
    return item;
}

// Members are built in the order of declaration, and later ones use earlier ones: the tools need
// the home, and the references, the target and the store need `services`. Destruction runs
// backwards, so the store goes before the services it was made from. Keep this order when adding
// members.
class ShelfPlaybackTest : public ::testing::Test {
protected:
    TempHome home;
    ToolFolder tools{home};
    FakeStoreServices services;
    FakeWorkspace& workspace = services.workspace;
    ScriptedNowPlayingCentre& centre = services.netEaseCentre;
    FakeNowPlayingTarget target{services.nowPlaying};
    int demoStops = 0;
    std::unique_ptr<RecordLibraryStore> store = services.makeStore();
    // Records of 3, 2, 1, 2 and 1 tracks at positions 0 to 4 give steps inside a record, steps
    // across records and wraps at both ends.
    QList<RecordAlbumItem> shelf{record("a", 3), record("b", 2), record("c", 1), record("d", 2), record("e", 1)};

    void SetUp() override
    {
        store->setPlaybackServices({[this] { ++demoStops; }});
        // This is just a path. The tool exists there once a test adds it, which lets a test also
        // run without one.
        services.netEaseToolPath = tools.path() + QStringLiteral("/ncm-cli");
        // Local files are the default backend because `playedId` reads what that fake was asked to
        // play.
        store->setBackend(LibraryBackend::localFiles);
    }

    // Moves past the dispatch debounce.
    void later() { services.scheduler.advance(RecordLibraryStore::kDispatchDebounceMs); }

    // An empty string before the first play makes a missing dispatch fail as a mismatch, not as a
    // read from an empty list.
    QString playedId() const { return services.localMusic.played.isEmpty() ? QString() : services.localMusic.played.last().id; }
};

} // namespace

TEST_F(ShelfPlaybackTest, PlaybackOrderTable)
{
    struct Case {
        PlaybackOrderMode order;
        std::optional<QString> album;
        int trackIndex;
        bool next;
        int fallback;
        QString started;
        int result;
    };
    // `started` is the id of the track played and `result` the index of its record. For "gone" the
    // fallback 99 becomes 4, record "e", whose only track is followed by "a-t0". In the last case
    // the step back from 9 gives 8, which is then clamped to 1; clamping before the step would
    // give "b-t0".
    const QList<Case> cases{
        {PlaybackOrderMode::sequential, "a", 0, true, 0, "a-t1", 0},
        {PlaybackOrderMode::sequential, "a", 2, true, 0, "b-t0", 1},
        {PlaybackOrderMode::sequential, "e", 0, true, 0, "a-t0", 0},    // after the last record the first
        {PlaybackOrderMode::repeatOne, "b", 1, true, 0, "b-t1", 1},
        {PlaybackOrderMode::repeatOne, "b", 7, true, 0, "b-t1", 1},     // clamped into the record
        {PlaybackOrderMode::sequential, "a", 2, false, 0, "a-t1", 0},
        {PlaybackOrderMode::sequential, "b", 0, false, 0, "a-t0", 0},   // previous record from its first track
        {PlaybackOrderMode::sequential, "a", 0, false, 0, "e-t0", 4},
        {PlaybackOrderMode::shuffle, "c", 0, false, 0, "b-t0", 1},      // back in list order, never random
        {PlaybackOrderMode::repeatOne, "c", 0, false, 0, "b-t0", 1},
        {PlaybackOrderMode::sequential, "gone", 0, true, 99, "a-t0", 0}, // fallback clamped to the last
        {PlaybackOrderMode::sequential, std::nullopt, 9, false, 1, "b-t1", 1},   // shrunk record: clamped
    };
    for (const Case& c : cases) {
        // Some neighbouring cases start the same track, such as "b-t1" twice under repeatOne, and
        // the second would fall inside the debounce without this.
        later();
        store->setPlaybackOrder(c.order);
        // Each play moves the store to a new position, so every case sets its starting point
        // afresh.
        store->setPlayingAlbumId(c.album);
        store->setPlayingTrackIndexInAlbum(c.trackIndex);
        const auto result = c.next ? store->playNext(shelf, c.fallback) : store->playPrevious(shelf, c.fallback);
        EXPECT_EQ(result, c.result) << c.started.toStdString();
        EXPECT_EQ(playedId(), c.started);
    }
    // An empty shelf has no record to pick, so there is no index to return.
    EXPECT_FALSE(store->playNext({}, 0).has_value());
}

TEST_F(ShelfPlaybackTest, ShuffleNeverRepeatsTheCurrentRecord)
{
    store->setPlaybackOrder(PlaybackOrderMode::shuffle);
    // With two records and one excluded, index 1 is the only allowed answer, so a single repeat of
    // "x" in twenty rounds would fail.
    const QList<RecordAlbumItem> two{record("x", 1), record("y", 1)};
    for (int i = 0; i < 20; ++i) {
        later();
        // The last `playNext` moved on to "y"; without going back to "x" the next round would
        // rightly pick index 0.
        store->setPlayingAlbumId(QStringLiteral("x"));
        EXPECT_EQ(store->playNext(two, 0), 1);
    }
    QSet<int> seen;
    // Four records remain to choose from. If the draws are even, the chance that 200 of them miss
    // one is far below one in a billion, so the exact set can be expected.
    for (int i = 0; i < 200; ++i) {
        later();
        store->setPlayingAlbumId(QStringLiteral("a"));
        seen.insert(*store->playNext(shelf, 0));
    }
    EXPECT_EQ(seen, (QSet<int>{1, 2, 3, 4}));
}

TEST_F(ShelfPlaybackTest, DispatchRecordsHandsOverAndDebounces)
{
    // -1 and 3 lie just outside a record of three tracks. Such a call must return before anything
    // is sent, recorded or stopped.
    store->playTrack(shelf[0], -1);
    store->playTrack(shelf[0], 3);
    EXPECT_TRUE(services.telemetry.sent.isEmpty());

    store->playTrack(shelf[1], 1);
    EXPECT_EQ(store->playingAlbumId(), QStringLiteral("b"));
    EXPECT_EQ(store->playingTrackIndexInAlbum(), 1);
    EXPECT_EQ(store->playingTrackId(), QStringLiteral("b-t1"));
    EXPECT_EQ(store->lastDispatchedTitle(), QStringLiteral("Title b-t1"));
    // The counter stands at one, so the two rejected calls did not stop the demo either.
    EXPECT_EQ(demoStops, 1);
    ASSERT_EQ(services.telemetry.sent.size(), 1);
    EXPECT_EQ(services.telemetry.sent[0].type, QStringLiteral("trackPlayed"));
    EXPECT_EQ(services.telemetry.sent[0].value(QStringLiteral("backend")), QString::fromUtf8("本地音乐"));
    ASSERT_EQ(target.shown.size(), 1);
    EXPECT_TRUE(target.shown[0].isPlaying);
    EXPECT_EQ(playedId(), QStringLiteral("b-t1"));

    // From the play of "b-t1" at 0 the times are 0.3 s, 0.5 s and 0.75 s. "a-t0" goes out at 0.3 s
    // and is swallowed at 0.5 s. At 0.75 s it passes, 0.45 s after its dispatch but only 0.25 s
    // after the swallowed try, so a swallowed call must not restart the window.
    services.scheduler.advance(300);
    store->playTrack(shelf[1], 1);   // 0.3 s later: swallowed
    EXPECT_EQ(services.localMusic.played.size(), 1);
    store->playTrack(shelf[0], 0);   // another track passes at once
    EXPECT_EQ(services.localMusic.played.size(), 2);
    services.scheduler.advance(200);
    store->playTrack(shelf[0], 0);   // 0.2 s: swallowed
    services.scheduler.advance(250);
    store->playTrack(shelf[0], 0);   // 0.45 s after the last dispatch: passes
    EXPECT_EQ(services.localMusic.played.size(), 3);

    // The backend is read at each play, so a switch takes effect with the next track. Using
    // different tracks keeps the debounce out of the way.
    store->setBackend(LibraryBackend::spotify);
    store->playTrack(shelf[2], 0);
    store->setBackend(LibraryBackend::appleMusic);
    store->playTrack(shelf[3], 0);
    EXPECT_EQ(services.spotify.playedTrackIds, QStringList{"c-t0"});
    EXPECT_EQ(services.appleMusic.playedTrackIds, QStringList{"d-t0"});
}

TEST_F(ShelfPlaybackTest, NetEaseRunningPlaysOnceWithoutConfirmation)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    store->setBackend(LibraryBackend::netease);
    // With the app marked as running there is no launch to wait for: no message appears and the
    // target shows playing at once.
    workspace.setRunning(QString::fromLatin1(NetEaseLauncher::kBundleId), true);
    store->dispatchPlayback(playbackTrack(QStringLiteral("ENC1"), 0));
    EXPECT_TRUE(target.hudMessages.isEmpty());
    ASSERT_EQ(target.shown.size(), 1);
    EXPECT_TRUE(target.shown[0].isPlaying);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 1; }, 5000));
    // The encrypted id and the original id are passed as separate arguments, and an original id of
    // 0 is still sent.
    EXPECT_EQ(tools.invocations(QStringLiteral("ncm-cli"))[0],
              (QStringList{"play", "--song", "--encrypted-id", "ENC1", "--original-id", "0"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.scheduler.pendingCount() == 1; }, 5000));   // the run ended: only the late guard stop waits
    // Going far past the waits shows that nothing was left to probe or to play a second time.
    services.scheduler.advance(10'000);
    EXPECT_EQ(centre.askCount(), 0);
    EXPECT_EQ(tools.invocations(QStringLiteral("ncm-cli")).size(), 1);
}

TEST_F(ShelfPlaybackTest, NetEaseLaunchWaitsProbesAndConfirms)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    store->setBackend(LibraryBackend::netease);
    centre.playingFromAsk = 3;   // the probe says "not playing", the second poll confirms
    store->dispatchPlayback(playbackTrack(QStringLiteral("ENC2"), 77));
    EXPECT_EQ(target.hudMessages, QStringList{QString::fromUtf8("正在启动网易云并定位曲目...")});
    // The app has yet to start, so the track is shown at once but not as playing until the centre
    // confirms it.
    ASSERT_EQ(target.shown.size(), 1);
    EXPECT_FALSE(target.shown[0].isPlaying);

    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 1; }, 5000));
    // The run ended: the launch wait (nothing stood in front, so the guard runs no checks).
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.scheduler.pendingCount() == 1; }, 5000));
    // One millisecond short of the wait there must be no probe; the last millisecond sets it off.
    // This fixes the moment exactly.
    services.scheduler.advance(NetEaseLauncher::kLaunchWaitMs - 1);
    EXPECT_EQ(centre.askCount(), 0);
    services.scheduler.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 2; }, 5000));   // probe not playing: play again
    // The first question was the probe, the second is the first poll after the repeated play. Both
    // are answered "not playing", so the target has to stay as it is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre.askCount() == 2; }, 5000));
    EXPECT_FALSE(target.playing);
    // The answer reaches the store a little after the centre was asked: wait for the next poll's timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.scheduler.pendingCount() == 1; }, 5000));
    // One poll period leads to the third question, the first that is answered with "playing".
    services.scheduler.advance(NetEaseLauncher::kConfirmPollPeriodMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.playing; }, 5000));
    EXPECT_EQ(centre.askCount(), 3);
}

TEST_F(ShelfPlaybackTest, LaterNetEaseDispatchSupersedesTheFirst)
{
    // The run has to be still alive when the second dispatch comes. `exec` puts `sleep` in the
    // place of the shell, so ending the process leaves no child behind.
    tools.addScript(QStringLiteral("ncm-cli"), "exec sleep 30");
    store->setBackend(LibraryBackend::netease);
    // The centre would confirm from the first question on, so at the end it is the check for the
    // pending track, not a missing answer, that keeps the target from playing.
    centre.playingFromAsk = 1;
    store->dispatchPlayback(playbackTrack(QStringLiteral("FIRST")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 1; }, 5000));
    // The generation is noted before the second dispatch, which must start a new guard and so
    // raise it.
    const quint64 firstGuard = services.netEaseSource.launcher().focusGuardGeneration();
    store->dispatchPlayback(playbackTrack(QStringLiteral("SECOND")));
    EXPECT_GT(services.netEaseSource.launcher().focusGuardGeneration(), firstGuard);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 2; }, 5000));
    // The first run was killed; its confirmation finds another track pending.
    EXPECT_FALSE(NetEaseLibrarySource::isPending(*store, QStringLiteral("FIRST")));
    EXPECT_TRUE(NetEaseLibrarySource::isPending(*store, QStringLiteral("SECOND")));
    // Calls the late confirmation of the first track directly instead of waiting for it. "SECOND"
    // is pending by now, so the call must change nothing.
    services.netEaseSource.confirmStarted(QStringLiteral("FIRST"));
    EXPECT_FALSE(target.playing);
}

TEST_F(ShelfPlaybackTest, OptionLikeNetEaseIdsNeverReachTheTool)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    store->setBackend(LibraryBackend::netease);
    workspace.setRunning(QString::fromLatin1(NetEaseLauncher::kBundleId), true);
    // An id with leading dashes would be read by the tool as an option, and -1 is no usable
    // original id. Both are dropped before a process starts.
    store->dispatchPlayback(playbackTrack(QStringLiteral("--help")));
    store->dispatchPlayback(playbackTrack(QStringLiteral("ENC"), -1));
    // The valid track goes last and acts as a marker: the one recorded run has its arguments, so
    // neither earlier dispatch got as far as the tool.
    store->dispatchPlayback(playbackTrack(QStringLiteral("SAFE"), 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 1; }, 5000));
    EXPECT_EQ(tools.invocations(QStringLiteral("ncm-cli"))[0],
              (QStringList{"play", "--song", "--encrypted-id", "SAFE", "--original-id", "5"}));
}

TEST_F(ShelfPlaybackTest, NetEaseRunsAreFreedAndAReplacedRunIsStopped)
{
    // The script ignores TERM and loops for ever, so only a kill, which cannot be trapped, ends
    // it.
    tools.addScript(QStringLiteral("ncm-cli"), "trap '' TERM; while :; do sleep 0.1; done");
    store->setBackend(LibraryBackend::netease);
    workspace.setRunning(QString::fromLatin1(NetEaseLauncher::kBundleId), true);
    // Counts the process objects the launcher still owns. A run that has ended but was not deleted
    // would still be found here.
    const auto runs = [this] { return services.netEaseSource.launcher().findChildren<QProcess*>().size(); };
    store->dispatchPlayback(playbackTrack(QStringLiteral("FIRST")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 1; }, 5000));
    store->dispatchPlayback(playbackTrack(QStringLiteral("SECOND")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 2; }, 5000));
    // The first run ignores the request to end, so the grace runs out and it is killed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs() == 1; }, 5000));

    // Replaces the stubborn script with a tool that ends by itself, so the third run can finish on
    // its own.
    tools.addTool(QStringLiteral("ncm-cli"), "");
    store->dispatchPlayback(playbackTrack(QStringLiteral("THIRD")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools.invocations(QStringLiteral("ncm-cli")).size() == 3; }, 5000));
    // Zero means that the third run was freed after a normal end, and the second, which also
    // ignores TERM, after being replaced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs() == 0; }, 5000));
}

TEST_F(ShelfPlaybackTest, FocusGuardBringsTheUsersAppBack)
{
    const RunningApplication editor{42, QStringLiteral("org.example.editor")};
    const RunningApplication netEase{7, QString::fromLatin1(NetEaseLauncher::kBundleId)};
    // The guard protects the app that is in front at the moment of dispatch, so this has to be set
    // first.
    workspace.setFrontmost(editor);
    store->setBackend(LibraryBackend::netease);
    store->dispatchPlayback(playbackTrack(QStringLiteral("T")));   // no tool: the guard still runs its course
    EXPECT_TRUE(services.netEaseSource.launcher().isFocusGuardActive());

    // NetEase comes to the front while the guard is active. The guard must answer by hiding it and
    // activating the editor again.
    workspace.bringToFront(netEase);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.activated.size() == 1; }, 5000));
    EXPECT_EQ(workspace.hidden, QList<RunningApplication>{netEase});
    EXPECT_EQ(workspace.frontmostApplication(), editor);

    // Runs through all the checks of the guard, after which it must end by itself.
    services.scheduler.advance(AppFocusGuard::kPeriodMs * AppFocusGuard::kChecks);
    EXPECT_FALSE(services.netEaseSource.launcher().isFocusGuardActive());
    // With the guard over, the user may keep NetEase in front. Pending events are processed first,
    // so that a late reaction would show up in the count, which stays at one.
    workspace.bringToFront(netEase);
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace.activated.size(), 1);

    // NetEase already in front at dispatch: nothing to protect.
    services.scheduler.advance(RecordLibraryStore::kDispatchDebounceMs);
    // The previous step left NetEase in front, which is the state this last dispatch needs.
    store->dispatchPlayback(playbackTrack(QStringLiteral("U")));
    EXPECT_FALSE(services.netEaseSource.launcher().isFocusGuardActive());
}

TEST_F(ShelfPlaybackTest, PlayFailureIsToldUntilTheNextPlay)
{
    const QString failure = QString::fromUtf8("找不到本地音频文件：Title a-t0");
    store->playTrack(shelf[0], 0);
    // Reports the failure by hand, as a source would after the play was handed over. It uses the
    // same flag and text as a failed sync.
    store->showSourceFailure(failure);
    EXPECT_TRUE(store->syncFailed());
    EXPECT_EQ(store->syncProgressText(), failure);
    later();
    // Starting another track clears both the flag and the text, so an old failure is not shown
    // next to a track that plays.
    store->playTrack(shelf[1], 0);
    EXPECT_FALSE(store->syncFailed());
    EXPECT_TRUE(store->syncProgressText().isEmpty());
    EXPECT_EQ(playedId(), QStringLiteral("b-t0"));
}

/*
 * Checks access to Apple Music from the provider up to the record store. The fixture tests run a
 * provider over fakes and look at its authorization status, its error text, the network path flags
 * and the times at which its state timer is armed. The AppleMusicLinuxTest cases use the Linux
 * classes themselves, one of them through a complete store, and the bridge test covers what goes
 * to and comes from a script runner. Coroutines are run to their end with QCoro::waitFor before
 * their results are checked.
 */
#include "apple_music_fixture.h"

#include "platform/music_library_framework.h"
#include "platform/script_runner.h"
#include "platform/workspace.h"
#include "sources/apple_music/music_app_bridge.h"
#include "support/fake_script_runner.h"
#include "support/fake_store_services.h"
#include "support/fake_workspace.h"
#include "support/temp_home.h"

#include <QSignalSpy>

#include <qcoro/qcorotask.h>

using namespace halvane;
using namespace halvane::test;
using Authorization = MusicLibraryFramework::Authorization;

namespace {

// The text for refused access, compared whole. The Linux framework leads to a different one,
// kUnavailableHint, checked further down.
const QString kHint =
    QStringLiteral("请在系统弹窗或「系统设置 → 隐私与安全性 → 媒体与 Apple Music」中允许 Halvane 访问。");

} // namespace

TEST_F(AppleMusicTest, ConstructionTakesTheStatusWithoutAskingOrWritingAnError)
{
    const struct {
        Authorization status;
        bool authorized;
    } cases[] = {
        {Authorization::notDetermined, false},
        {Authorization::denied, false},
        {Authorization::restricted, false},
        {Authorization::authorized, true},
    };
    for (const auto& c : cases) {
        FakeMusicLibrary fresh;
        fresh.status = c.status;
        // The status is read during construction, so each round needs its own provider; the
        // fixture's provider() would keep the first one.
        AppleMusicLibraryProvider made({fresh, network, musicApp, scheduler, scheduler});
        EXPECT_EQ(made.authStatus(), c.status);
        EXPECT_EQ(made.isAuthorized(), c.authorized);
        EXPECT_EQ(made.lastError(), std::nullopt);
        // Building a provider must neither raise a permission request nor read the library.
        EXPECT_EQ(fresh.authorizationRequests, 0);
        EXPECT_TRUE(fresh.requests.isEmpty());
    }
}

TEST_F(AppleMusicTest, EveryAnswerButAuthorizedLeavesThePermissionHint)
{
    library.status = Authorization::notDetermined;
    // The same provider is asked three times, so each answer has to replace the status left by the
    // one before. An answer of notDetermined counts as a refusal too.
    for (const Authorization answer : {Authorization::denied, Authorization::restricted, Authorization::notDetermined}) {
        library.answer = answer;
        EXPECT_FALSE(QCoro::waitFor(provider().requestAuthorization()));
        EXPECT_EQ(provider().authStatus(), answer);
        EXPECT_FALSE(provider().isAuthorized());
        EXPECT_EQ(provider().lastError(), kHint);
    }
}

TEST_F(AppleMusicTest, AGrantedRequestClearsAnEarlierLibraryError)
{
    // This has to come before the first provider() call, which builds the provider and lets it
    // read the status.
    library.status = Authorization::notDetermined;
    library.answer = Authorization::authorized;
    library.songsError = QStringLiteral("offline");
    // The read asks for access by itself and is granted it, then fails on the songs. The error is
    // therefore the read error and not the permission hint.
    EXPECT_TRUE(QCoro::waitFor(provider().fetchTracks(std::nullopt)).isEmpty());
    EXPECT_EQ(provider().lastError(), QStringLiteral("读取 Apple Music 资料库失败：offline"));

    // The spy starts after the read error was set, so the single signal it counts is the one for
    // clearing it.
    QSignalSpy errors(&provider(), &AppleMusicSource::lastErrorChanged);
    EXPECT_TRUE(QCoro::waitFor(provider().requestAuthorization()));
    EXPECT_EQ(provider().lastError(), std::nullopt);
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(AppleMusicTest, ReadsAskForAccessWhileUnauthorizedAndStopWhenDenied)
{
    library.status = Authorization::denied;
    library.answer = Authorization::denied;
    EXPECT_TRUE(QCoro::waitFor(provider().fetchPlaylists()).isEmpty());   // not even the whole-library entry
    EXPECT_TRUE(QCoro::waitFor(provider().fetchTracks(QStringLiteral("p1"))).isEmpty());
    // One request for each of the two reads: a refusal is not taken as final. The empty request
    // list below shows that neither read went on to the library.
    EXPECT_EQ(library.authorizationRequests, 2);
    EXPECT_TRUE(library.requests.isEmpty());
    EXPECT_EQ(provider().lastError(), kHint);

    // Access granted later in the system settings counts at the next read.
    library.answer = Authorization::authorized;
    library.songs = {librarySong(QStringLiteral("s1"), QStringLiteral("One"))};
    // The status in the fake is still denied here, so this read succeeds only because it asks
    // again.
    EXPECT_EQ(QCoro::waitFor(provider().fetchTracks(std::nullopt)).size(), 1);
    EXPECT_TRUE(provider().isAuthorized());
    EXPECT_EQ(provider().lastError(), std::nullopt);
}

TEST_F(AppleMusicTest, TheLaterPathReportDecidesBothFlags)
{
    // Set before the first provider() call, so that the provider meets it while it is being built.
    network.expensive = true;
    EXPECT_TRUE(provider().lastPathIsExpensive());   // the path as it is at construction
    network.report(true, true);
    // A flag that was true does not stick: the newer report replaces both values instead of being
    // merged with them.
    network.report(false, false);
    EXPECT_FALSE(provider().lastPathIsExpensive());
    EXPECT_FALSE(provider().lastPathIsConstrained());
    network.report(true, true);
    EXPECT_TRUE(provider().lastPathIsExpensive());
    EXPECT_TRUE(provider().lastPathIsConstrained());
}

// The state tick runs only while the source is the active one: none is
// armed for another source, and it comes back (once) when the source does.
TEST_F(AppleMusicTest, TheStateTimerRunsOnlyWhileTheSourceIsActive)
{
    // The first provider() call already turned following on, so this has to cancel a timer that is
    // armed.
    provider().setFollowingEngine(false);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(6000);
    EXPECT_TRUE(library.player.calls.isEmpty());
    EXPECT_TRUE(musicApp.scripts.isEmpty());

    provider().setFollowingEngine(true);
    // The repeated call must not arm a second timer, which would show as a pending count of 2.
    provider().setFollowingEngine(true);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    store.active = false;   // the store already moved on: the tick does nothing
    scheduler.advance(6000);
    // The tick arms itself again even when it did nothing, so exactly one is still pending after 6
    // s.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    EXPECT_TRUE(library.player.calls.isEmpty());
    EXPECT_TRUE(musicApp.scripts.isEmpty());
}

// The store's switches reach the provider through its source.
TEST_F(AppleMusicTest, SwitchingSourcesStartsAndStopsTheStateTimer)
{
    FakeScriptRunner runner;
    FakeWorkspace workspace;
    AppleMusicLibrarySource appleSource(provider(), runner, workspace);
    TempHome home;
    FakeStoreServices services;
    LibrarySources sources(appleSource, services.localFilesSource, services.netEaseSource, services.spotifySource);
    // The fixture's provider() starts with following on. Turning it off first means that the timer
    // counted next can only come from activate().
    provider().setFollowingEngine(false);
    sources.activate(LibraryBackend::appleMusic);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    sources.activate(LibraryBackend::localFiles);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    sources.activate(LibraryBackend::appleMusic);
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

// The Linux layer end to end: no access, the hint in the store's status.
TEST(AppleMusicLinuxTest, DeniedAccessReachesTheStoresStatusText)
{
    TempHome home;
    FakeStoreServices services;
    // Each object from here on is built from ones above it. Destruction runs in reverse, so the
    // store goes before the sources and the provider it depends on.
    LinuxMusicLibraryFramework linuxLibrary;
    FakeNetworkCostMonitor network;
    FakeMusicAppBridge musicApp;
    // The provider and the store share one scheduler, so a single runDue() serves the work of
    // both.
    AppleMusicLibraryProvider provider({linuxLibrary, network, musicApp, services.scheduler, services.scheduler});
    FakeScriptRunner runner;
    AppleMusicLibrarySource appleSource(provider, runner, services.workspace);
    LibrarySources sources(appleSource, services.localFilesSource, services.netEaseSource, services.spotifySource);
    RecordLibraryStore store({*services.preferences, services.scheduler, services.scheduler, sources,
                              services.localFilesSource, services.lyrics, services.telemetry, services.workspace,
                              services.nowPlaying});
    store.switchBackend(LibraryBackend::appleMusic);
    store.syncLibrary(std::nullopt);
    // Runs what the switch and the sync have queued for now; the checks below rely on the sync
    // having ended.
    services.scheduler.runDue();

    EXPECT_FALSE(store.isSyncing());
    EXPECT_TRUE(store.tracks().isEmpty());
    // Nothing here can grant access: the text names no system setting.
    EXPECT_EQ(provider.lastError(), AppleMusicLibraryProvider::kUnavailableHint);
    EXPECT_EQ(store.syncProgressText(), AppleMusicLibraryProvider::kUnavailableHint);
    EXPECT_FALSE(store.syncProgressText().contains(QStringLiteral("系统设置")));
    EXPECT_FALSE(provider.isAuthorized());

    // Playing finds nothing to play and touches no engine.
    QCoro::waitFor(provider.playTrack(QStringLiteral("42")));
    EXPECT_EQ(provider.lastError(), QStringLiteral("未找到对应曲目，请点右上角刷新唱片。"));
    EXPECT_FALSE(provider.isPlaying());
    EXPECT_TRUE(musicApp.scripts.isEmpty());
}

// The application's bridge on Linux: no runner configured, the Music app
// never runs and its scripts give nothing.
TEST(AppleMusicLinuxTest, TheMusicAppIsNeverRunningWithoutARunner)
{
    TempHome home;
    // Set for this test so that a runner named in the tester's own environment cannot take part.
    home.setEnv(ProcessScriptRunner::kRunnerVariable, QByteArray());
    ProcessScriptRunner runner;
    LinuxWorkspace workspace;
    ScriptRunnerMusicAppBridge bridge(runner, workspace);
    EXPECT_FALSE(bridge.isMusicAppRunning());
    EXPECT_EQ(QCoro::waitFor(bridge.run(QStringLiteral("tell application \"Music\" to play"))), std::nullopt);
}

// The bridge hands a script's output back trimmed, and asks the workspace
// for the Music app by its bundle identifier.
TEST(AppleMusicBridgeTest, OutputComesBackTrimmedAndPresenceIsTheWorkspaces)
{
    FakeScriptRunner runner;
    FakeWorkspace workspace;
    // The fake matches on a fragment, so any script that contains these words gets this answer.
    runner.answer(QStringLiteral("player state"), QStringLiteral("  playing\n"));
    ScriptRunnerMusicAppBridge bridge(runner, workspace);
    EXPECT_EQ(QCoro::waitFor(bridge.run(QStringLiteral("tell application \"Music\" to return (player state as text)"))),
              QStringLiteral("playing"));
    // No answer is registered for this script. The bridge passes the missing result on as nullopt,
    // which stays distinct from an empty output.
    EXPECT_EQ(QCoro::waitFor(bridge.run(QStringLiteral("other"))), std::nullopt);
    EXPECT_FALSE(bridge.isMusicAppRunning());
    // The bridge asks the workspace at each call: the same bridge says false before this line and
    // true after it.
    workspace.setRunning(QStringLiteral("com.apple.Music"), true);
    EXPECT_TRUE(bridge.isMusicAppRunning());
}

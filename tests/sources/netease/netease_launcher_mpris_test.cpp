/*
 * Checks how a launch is confirmed when the playing state comes from a fake player on a private
 * session bus, read through the MPRIS centre. A test puts up a player with a chosen status, starts
 * track "T" and moves the manual clock past the launch wait; the status then leads either to the
 * confirmed callback or to a second play run and polls. Tool runs and bus traffic take real time
 * while the launcher's waits move by hand, so the tests alternate between the two.
 */
#include "sources/netease/netease_launcher.h"
#include "model/library_track.h"
#include "playback/mpris_now_playing.h"

#include "support/fake_mpris_player.h"
#include "support/fake_now_playing_target.h"
#include "support/fake_workspace.h"
#include "support/manual_scheduler.h"
#include "support/private_session_bus.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace halvane;
using namespace halvane::test;

namespace {

// The launch confirmation read through the MPRIS players of a private bus.
class NetEaseLaunchOverMprisTest : public ::testing::Test {
protected:
    NetEaseLauncher::Host host()
    {
        NetEaseLauncher::Host h;
        h.workspace = [this]() -> Workspace& { return workspace; };
        h.nowPlaying = [this] { return &centre; };
        h.locateTool = [this]() -> QString { return tools.path() + QStringLiteral("/ncm-cli"); };
        // "T" stays the pending track for the whole test, so the launcher never sees it replaced.
        h.isPending = [](const QString& id) { return id == QStringLiteral("T"); };
        h.confirmed = [this](const QString& id) { confirmed.append(id); };
        h.showHUD = [this](const QString& message) { target.showHUD(message); };
        return h;
    }

    int runs() { return tools.invocations(QStringLiteral("ncm-cli")).size(); }

    // The tool, and a NetEase player on the bus showing a song in `status`.
    std::unique_ptr<FakeMprisPlayer> neteasePlayer(const QString& status)
    {
        tools.addTool(QStringLiteral("ncm-cli"), "");
        auto player = std::make_unique<FakeMprisPlayer>(bus, QStringLiteral("netease-cloud-music"),
                                                        QStringLiteral("netease-cloud-music"));
        player->setStatus(status);
        player->setMetadata({{QStringLiteral("xesam:title"), QStringLiteral("Song")}});
        return player;
    }

    // Starts "T" as a launch and lets the launch wait pass.
    void launch()
    {
        LibraryTrack track;
        track.id = QStringLiteral("T");
        launcher.start(track, true, {QStringList{QStringLiteral("play"), track.id}, QProcessEnvironment::systemEnvironment(), 5000});
        // The one pending entry is the launch wait, which is queued only after the run has ended.
        // Advancing the clock before it exists would pass no wait at all, and the launch would
        // then stay stuck.
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs() == 1 && scheduler.pendingCount() == 1; }, 5000));
        scheduler.advance(NetEaseLauncher::kLaunchWaitMs);
    }

    TempHome home;
    ToolFolder tools{home};
    PrivateSessionBus bus;
    ManualScheduler scheduler;
    FakeWorkspace workspace;
    FakeNowPlayingTarget target;
    MprisNowPlaying centre{bus.connect(QStringLiteral("launcher-reader")), scheduler, 0};
    QStringList confirmed;
    // Declared last because it uses the scheduler and, through the host callbacks, the members
    // above: they are built before it and destroyed after it.
    NetEaseLauncher launcher{scheduler, host()};
};

} // namespace

TEST_F(NetEaseLaunchOverMprisTest, ANetEasePlayerThatPlaysConfirmsWithOnePlayRun)
{
    const auto netease = neteasePlayer(QStringLiteral("Playing"));
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed == QStringList{QStringLiteral("T")}; }, 5000));
    EXPECT_EQ(runs(), 1);
}

TEST_F(NetEaseLaunchOverMprisTest, APausedPlayerGetsOneMorePlayRunAndNoConfirmation)
{
    const auto netease = neteasePlayer(QStringLiteral("Paused"));
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs() == 2; }, 5000));
    EXPECT_TRUE(confirmed.isEmpty());

    // It starts while the polls look: the start is confirmed.
    netease->setStatus(QStringLiteral("Playing"));
    // Each turn advances one poll period only when something is queued, then lets the event loop
    // deliver the bus answer that the poll asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (scheduler.pendingCount() > 0)
            scheduler.advance(NetEaseLauncher::kConfirmPollPeriodMs);
        return !confirmed.isEmpty();
    }, 5000));
}

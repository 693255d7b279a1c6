/*
 * Tests the launcher against a scripted now-playing centre, a fake workspace and real runs of a
 * small fake tool. A start may raise the focus guard and begins a play run; when that run ends, a
 * launch goes on to its wait, a probe, a second run and polls, while a plain play goes on to the
 * late stop of the guard. The tests follow this path by waiting in real time until a run has
 * queued its next step in the manual scheduler, and only then advancing the clock.
 */
#include "sources/netease/netease_launcher.h"
#include "library/system_now_playing.h"
#include "model/library_track.h"

#include "support/fake_now_playing_target.h"
#include "support/scripted_now_playing_centre.h"
#include "support/fake_workspace.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QMutex>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

namespace {

class NetEaseLauncherTest : public ::testing::Test {
protected:
    NetEaseLauncher::Host host()
    {
        NetEaseLauncher::Host h;
        h.workspace = [this]() -> Workspace& { return workspace; };
        h.nowPlaying = [this] { return &centre; };
        h.locateTool = [this] { return toolPath; };
        // Read through the field at each call, so a test decides by setting `pending` whether the
        // started track still counts as the wanted one.
        h.isPending = [this](const QString& id) { return id == pending; };
        h.confirmed = [this](const QString& id) { confirmed.append(id); };
        h.showHUD = [this](const QString& message) { target.showHUD(message); };
        return h;
    }

    static LibraryTrack track(const QString& id)
    {
        LibraryTrack t;
        t.id = id;
        return t;
    }

    NetEaseLauncher::PlayCommand command(const QString& id) const
    {
        return {QStringList{QStringLiteral("play"), id}, QProcessEnvironment::systemEnvironment(), 5000};
    }

    int runs() { return tools.invocations(QStringLiteral("ncm-cli")).size(); }

    TempHome home;
    ToolFolder tools{home};
    ManualScheduler scheduler;
    FakeWorkspace workspace;
    ScriptedNowPlayingCentre centre;
    FakeNowPlayingTarget target;
    // Kept in a field so that a test can clear it or point it elsewhere before a start; locateTool
    // hands out the current value.
    QString toolPath = tools.path() + QStringLiteral("/ncm-cli");
    QString pending;
    QStringList confirmed;
    // Must follow the members its callbacks reach, so that it is destroyed before they are.
    NetEaseLauncher launcher{scheduler, host()};
};

} // namespace

TEST_F(NetEaseLauncherTest, WithoutToolOrArgumentsOnlyTheGuardRuns)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    workspace.setFrontmost(RunningApplication{42, QStringLiteral("org.example.editor")});
    // The tool exists but there are no arguments, so nothing can be run; the guard for the
    // frontmost application is still raised.
    launcher.start(track(QStringLiteral("A")), true, {std::nullopt, {}, 5000});
    EXPECT_TRUE(launcher.isFocusGuardActive());
    // The opposite case: the arguments are there but no tool is found.
    toolPath.clear();
    launcher.start(track(QStringLiteral("B")), true, command(QStringLiteral("B")));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs(), 0);
    EXPECT_TRUE(target.hudMessages.isEmpty());
    // Each start raised a guard of its own, so two starts leave generation 2 although neither ran
    // the tool or showed a message.
    EXPECT_EQ(launcher.focusGuardGeneration(), 2u);
}

// The cases below follow a play run past its end: the wait for the run's end
// must resume although the ended run is freed at once.
TEST_F(NetEaseLauncherTest, LaunchProbesPlaysAgainAndConfirms)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    pending = QStringLiteral("T");
    // The count is of questions to the centre: ask 1 is the probe after the launch wait and gets
    // "not playing", which causes the second run; ask 2 is the first poll.
    centre.playingFromAsk = 2;   // the probe says "not playing", the first poll confirms
    launcher.start(track(QStringLiteral("T")), true, command(QStringLiteral("T")));
    EXPECT_EQ(target.hudMessages, QStringList{QString::fromUtf8("正在启动网易云并定位曲目...")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == 1; }, 5000));   // the run ended: the launch wait
    scheduler.advance(NetEaseLauncher::kLaunchWaitMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed == QStringList{QStringLiteral("T")}; }, 5000));
    EXPECT_EQ(tools.invocations(QStringLiteral("ncm-cli"))[1], (QStringList{"play", "T"}));
}

TEST_F(NetEaseLauncherTest, AReplacedTrackIsNeitherProbedNorConfirmed)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    pending = QStringLiteral("OTHER");
    // The centre would report playing on the very first ask, so a missing confirmation can only
    // come from the pending check.
    centre.playingFromAsk = 1;
    launcher.start(track(QStringLiteral("T")), true, command(QStringLiteral("T")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == 1; }, 5000));
    scheduler.advance(NetEaseLauncher::kLaunchWaitMs);
    QCoreApplication::processEvents();
    // Zero asks shows that the pending check comes before the probe, not merely before the
    // confirmation.
    EXPECT_EQ(centre.askCount(), 0);
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_EQ(runs(), 1);
}

TEST_F(NetEaseLauncherTest, TheGuardEndsAfterTheRunUnlessANewerStartOwnsIt)
{
    tools.addTool(QStringLiteral("ncm-cli"), "");
    workspace.setFrontmost(RunningApplication{42, QStringLiteral("org.example.editor")});
    launcher.start(track(QStringLiteral("T")), false, command(QStringLiteral("T")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs() == 1; }, 5000));
    // Two entries prove that the run has ended, since the late stop is queued only then. Advancing
    // earlier would leave the late stop out of the time passed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == 2; }, 5000));   // guard checks and the late stop
    scheduler.advance(NetEaseLauncher::kFocusGuardLateStopMs);
    EXPECT_FALSE(launcher.isFocusGuardActive());

    launcher.start(track(QStringLiteral("U")), false, command(QStringLiteral("U")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == 2; }, 5000));
    // Starting a guard by hand takes ownership from the one that came with "U". The late stop
    // already queued belongs to the older guard, so it must leave this one active.
    launcher.startFocusGuard(workspace.frontmostApplication());   // a newer guard
    scheduler.advance(NetEaseLauncher::kFocusGuardLateStopMs);
    EXPECT_TRUE(launcher.isFocusGuardActive());
}

// The wait for a run's end also resumes when the run could not start (it
// ended before the wait began) and when a hung run reaches its time limit
// (it is killed); either way the launch wait follows.
TEST_F(NetEaseLauncherTest, AFailedOrHungRunStillLeadsToTheLaunchWait)
{
    struct Case {
        const char* name;
        QByteArray script;   // empty: a tool that cannot be started
        int timeLimitMs;
    };
    const Case cases[] = {
        {"cannot start", {}, 5000},
        {"hangs", "exec sleep 30", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A launcher per case keeps the process children of one case out of the check in the next.
        // All of them share the fixture's scheduler.
        NetEaseLauncher fresh{scheduler, host()};
        if (c.script.isEmpty()) {
            // Nothing exists at this path, so the process fails to start instead of starting and
            // exiting.
            toolPath = home.path() + QStringLiteral("/not-a-tool");
        } else {
            toolPath = tools.path() + QStringLiteral("/ncm-cli");
            tools.addScript(QStringLiteral("ncm-cli"), c.script);
        }
        pending = QStringLiteral("T");
        NetEaseLauncher::PlayCommand play = command(QStringLiteral("T"));
        play.timeLimitMs = c.timeLimitMs;
        // An earlier case may have left its launch wait in the shared scheduler, so the check is
        // for one entry more than before, not for a fixed count.
        const int before = scheduler.pendingCount();
        fresh.start(track(QStringLiteral("T")), true, play);
        // For the hung case the script sleeps 30 s and the limit is 200 ms, so an entry within 5 s
        // can only follow from the limit having ended the run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == before + 1; }, 5000));
        // The launcher is the parent of its run's process object, so an empty child list means
        // that the object has been deleted.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fresh.findChildren<QProcess*>().isEmpty(); }, 5000));   // freed
    }
}

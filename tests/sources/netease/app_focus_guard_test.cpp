/*
 * Runs the focus guard against a scheduler that moves only when told and a fake workspace that
 * records which applications were hidden and which were activated. A test starts the guard with
 * the application in front, moves the player forward, then advances the scheduler or runs the
 * event loop and reads the records. These grow for the length of a test, so a later count covers
 * everything since its start.
 */
#include "sources/netease/app_focus_guard.h"

#include "support/fake_workspace.h"
#include "support/manual_scheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

const QString kLauncher = QStringLiteral("org.example.player");

class AppFocusGuardTest : public ::testing::Test {
protected:
    const RunningApplication editor{42, QStringLiteral("org.example.editor")};
    const RunningApplication player{7, kLauncher};
    test::ManualScheduler scheduler;
    test::FakeWorkspace workspace;
    // Built from the scheduler, so it has to stay declared after it; members are also destroyed in
    // reverse order, which ends the guard first.
    AppFocusGuard guard{scheduler, kLauncher};
};

} // namespace

TEST_F(AppFocusGuardTest, ChecksPutTheRememberedAppBackUntilTheLastCheck)
{
    guard.start(workspace, editor);
    workspace.setFrontmost(player);   // came to the front without an announcement
    scheduler.advance(AppFocusGuard::kPeriodMs);
    EXPECT_EQ(workspace.hidden, QList<RunningApplication>{player});
    EXPECT_EQ(workspace.activated, QList<RunningApplication>{editor});

    // One check has already run, so kChecks - 1 more periods use up the rest. The player stays in
    // front afterwards and the activation count remains 1.
    scheduler.advance(AppFocusGuard::kPeriodMs * (AppFocusGuard::kChecks - 1));
    EXPECT_FALSE(guard.isActive());
    workspace.setFrontmost(player);
    scheduler.advance(AppFocusGuard::kPeriodMs * 2);
    EXPECT_EQ(workspace.activated.size(), 1);
}

TEST_F(AppFocusGuardTest, ANewerStartOrAStopEndsTheEarlierGuard)
{
    const quint64 first = guard.start(workspace, editor);
    const quint64 second = guard.start(workspace, RunningApplication{43, QStringLiteral("org.example.mail")});
    EXPECT_GT(second, first);
    workspace.bringToFront(player);
    // The scheduler has not moved, so this reaction comes from the announcement and not from a
    // periodic check.
    QCoreApplication::processEvents();
    ASSERT_EQ(workspace.activated.size(), 1);   // once, for the newer guard only
    EXPECT_EQ(workspace.activated.first().processId, 43);

    guard.stop();
    EXPECT_FALSE(guard.isActive());
    workspace.bringToFront(player);
    QCoreApplication::processEvents();
    scheduler.advance(AppFocusGuard::kPeriodMs);
    EXPECT_EQ(workspace.activated.size(), 1);
}

TEST_F(AppFocusGuardTest, NothingToGuardWithoutAnotherAppInFront)
{
    for (const std::optional<RunningApplication>& front : {std::optional<RunningApplication>{},
                                                           std::optional<RunningApplication>{player}}) {
        guard.start(workspace, front);
        EXPECT_FALSE(guard.isActive());
    }
    // An ended remembered app is not brought back; the launching one is still hidden.
    guard.start(workspace, editor);
    workspace.setTerminated(editor.processId);
    workspace.setFrontmost(player);
    scheduler.advance(AppFocusGuard::kPeriodMs);
    EXPECT_EQ(workspace.hidden, QList<RunningApplication>{player});
    EXPECT_TRUE(workspace.activated.isEmpty());
}

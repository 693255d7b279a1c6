/*
 * Repeats the guard's basic case with real windows and processes on a virtual X display; only the
 * guard's periodic checks run on a manual scheduler. The user's window is brought to the front and
 * handed to the guard, the launching process then takes the front, and one check has to reverse
 * that. Requests to the window manager take effect later, so each step waits for its result before
 * the next begins.
 */
#include "platform/ewmh_desktop.h"
#include "platform/process_table.h"
#include "platform/workspace.h"
#include "sources/netease/app_focus_guard.h"

#include "support/manual_scheduler.h"
#include "support/virtual_x_display.h"
#include "support/x_process_window.h"

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

// The guard on a real X display under an EWMH window manager.
TEST(AppFocusGuardOnX11, KeepsTheUsersWindowInFrontOfALaunchingNetEase)
{
    VirtualXDisplay display;
    ASSERT_TRUE(display.startWindowManager());
    NamedProcess editor(QStringLiteral("editor"));
    NamedProcess netease(QStringLiteral("netease-cloud-music"));
    ProcessWindow editorWindow(display.name(), editor.id());
    EwmhDesktop desktop(display.name());
    ProcProcessTable processes;
    LinuxWorkspace workspace(processes, &desktop);
    ASSERT_TRUE(eventually([&] { return !desktop.windowsOf(editor.id()).isEmpty(); }));
    // A process can be activated only once the desktop lists a window for it, hence the wait
    // above.
    desktop.activateProcess(editor.id());
    ASSERT_TRUE(eventually([&] { return desktop.activeProcessId() == editor.id(); }));

    const std::optional<RunningApplication> front = workspace.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processId, editor.id());
    ManualScheduler scheduler;
    AppFocusGuard guard(scheduler, QStringLiteral("com.netease.163music"));
    guard.start(workspace, front);

    // NetEase comes up and takes the front.
    ProcessWindow neteaseWindow(display.name(), netease.id());
    ASSERT_TRUE(eventually([&] { return !desktop.windowsOf(netease.id()).isEmpty(); }));
    desktop.activateProcess(netease.id());
    ASSERT_TRUE(eventually([&] { return desktop.activeProcessId() == netease.id(); }));
    // The guard was given this identifier, not the process name, so the test first makes sure the
    // workspace reports the running process under it.
    ASSERT_EQ(workspace.frontmostApplication()->bundleIdentifier, QStringLiteral("com.netease.163music"));

    scheduler.advance(AppFocusGuard::kPeriodMs);
    EXPECT_TRUE(eventually([&] { return desktop.activeProcessId() == editor.id(); }));
    EXPECT_TRUE(eventually([&] { return neteaseWindow.wmState() == 3; }));
    EXPECT_FALSE(workspace.isTerminated(*front));
}

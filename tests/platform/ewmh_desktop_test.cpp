/*
 * Runs the desktop class against a private X display, first without a window manager and then with
 * one. Windows that belong to helper processes stand for other programs, and the desktop finds and
 * commands them by process ID. Changes pass through the X server and the manager, so their results
 * are awaited.
 */
#include "platform/ewmh_desktop.h"

#include "support/virtual_x_display.h"
#include "support/x_process_window.h"

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

TEST(EwmhDesktop, WithoutAnEwmhWindowManagerNothingIsInFrontAndCommandsDoNothing)
{
    VirtualXDisplay display;
    ASSERT_FALSE(display.name().isEmpty());
    NamedProcess editor(QStringLiteral("editor"));
    // The window exists and belongs to the editor, so the empty answers below come from the absent
    // manager and not from an absent window.
    ProcessWindow window(display.name(), editor.id());
    EwmhDesktop desktop(display.name());
    EXPECT_FALSE(desktop.isManaged());
    EXPECT_FALSE(desktop.activeProcessId());
    EXPECT_TRUE(desktop.windowsOf(editor.id()).isEmpty());
    desktop.activateProcess(editor.id());
    desktop.iconifyProcess(editor.id());

    EwmhDesktop noDisplay(QByteArrayLiteral(":none"));
    EXPECT_FALSE(noDisplay.isManaged());
    EXPECT_FALSE(noDisplay.activeProcessId());
}

TEST(EwmhDesktop, FindsActivatesAndIconifiesTheWindowsOfAProcess)
{
    VirtualXDisplay display;
    ASSERT_TRUE(display.startWindowManager());
    NamedProcess editor(QStringLiteral("editor"));
    NamedProcess player(QStringLiteral("player"));
    EwmhDesktop desktop(display.name());
    ProcessWindow editorWindow(display.name(), editor.id());
    ASSERT_TRUE(eventually([&] { return desktop.windowsOf(editor.id()) == QList<quint32>{editorWindow.id()}; }));
    ProcessWindow playerWindow(display.name(), player.id());
    ASSERT_TRUE(eventually([&] { return desktop.windowsOf(player.id()) == QList<quint32>{playerWindow.id()}; }));
    // The manager gives a new window the focus.
    ASSERT_TRUE(eventually([&] { return desktop.activeProcessId() == player.id(); }));

    // The player has the focus at first, so each of the four rounds has to move it. The last one
    // leaves the player in front, which the check after iconifying needs.
    for (const NamedProcess* process : {&editor, &player, &editor, &player}) {
        desktop.activateProcess(process->id());
        EXPECT_TRUE(eventually([&] { return desktop.activeProcessId() == process->id(); }));
    }
    desktop.iconifyProcess(player.id());
    // 3 is IconicState in the WM_STATE property of the ICCCM.
    EXPECT_TRUE(eventually([&] { return playerWindow.wmState() == 3; }));
    EXPECT_TRUE(eventually([&] { return desktop.activeProcessId() != player.id(); }));
}

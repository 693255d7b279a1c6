#pragma once

class QWindow;

namespace halvane {

// A top-level window among the virtual desktops of an EWMH window manager.

// Keeps a top-level window on every virtual desktop and off the task bar and
// pager (EWMH: `_NET_WM_DESKTOP` 0xFFFFFFFF, `_NET_WM_STATE` with STICKY,
// SKIP_TASKBAR and SKIP_PAGER). A window manager reads the window's own
// properties only when the window is mapped, and takes changes to a mapped
// window only as client messages to the root window, so there are two calls.
// Both do nothing on platforms other than X11, such as the offscreen one of
// the tests.

// Writes the properties on a window that is about to be mapped, adding to
// the states already there.
void setAllDesktopsBeforeMapping(QWindow& window);

// Asks the window manager for the same states on a window it manages.
void requestAllDesktopsWhileMapped(QWindow& window);

// Asks the window manager to move a window it shows on another desktop to
// the current one, so that it can be brought forward where the user is. A
// window on every desktop, one not shown, or a desktop without an EWMH
// window manager is left alone.
void moveToCurrentDesktop(QWindow& window);

} // namespace halvane

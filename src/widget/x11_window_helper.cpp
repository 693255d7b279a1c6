/*
 * Asks for the same placement in two ways: it writes the desktop property on the window itself,
 * then sends client messages about the window to the root. The atoms are looked up before either
 * step, so an early return leaves the window's properties and state as they were.
 */
#include "widget/x11_window_helper.h"

#include "platform/x11_root_messages.h"
#include "ui_kit/x11_window_shape.h"

#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>

namespace halvane {

namespace {

constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

} // namespace

void makeStickyOnAllDesktops(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen || id == 0)
        return;

    const xcb_atom_t desktop = internX11Atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t state = internX11Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = internX11Atom(connection, "_NET_WM_STATE_STICKY");
    const xcb_atom_t skipTaskbar = internX11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = internX11Atom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (desktop == XCB_ATOM_NONE || state == XCB_ATOM_NONE)
        return;

    // The property covers a window manager that reads it at map time; the
    // messages cover one that manages the window already.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
    sendClientMessageToRoot(connection, screen->root, id, desktop, {kAllDesktops, kSourceApplication, 0, 0, 0});
    // One _NET_WM_STATE message carries at most two states, so the three states take two messages:
    // sticky and skip-taskbar here, then skip-pager with a zero in the second slot.
    sendClientMessageToRoot(connection, screen->root, id, state, {kNetWmStateAdd, sticky, skipTaskbar, kSourceApplication, 0});
    sendClientMessageToRoot(connection, screen->root, id, state, {kNetWmStateAdd, skipPager, 0, kSourceApplication, 0});
    // XCB buffers requests in the client; without the flush they could wait there until something
    // else flushes the connection.
    xcb_flush(connection);
}

} // namespace halvane

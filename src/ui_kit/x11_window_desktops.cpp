/*
 * Puts a window on all virtual desktops, or on the current one, through EWMH atoms. The entry
 * points look up the connection, the native id and the atoms, return silently when one is lacking,
 * and finish with a flush. One route writes properties on the window itself, the other sends
 * client messages to the root window. For the all-desktops pair the caller must know whether the
 * window is mapped, because neither function checks it.
 */
#include "ui_kit/x11_window_desktops.h"

#include "platform/x11_root_messages.h"
#include "ui_kit/x11_window_shape.h"

#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>

namespace halvane {

namespace {

constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;
constexpr uint32_t kMaxStates = 64;

// Atoms start as XCB_ATOM_NONE, and complete() is the gate before the first request, so a window
// is never left with the desktop set but a state missing.
struct DesktopAtoms {
    xcb_atom_t desktop = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t sticky = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;

    bool complete() const
    {
        return desktop != XCB_ATOM_NONE && state != XCB_ATOM_NONE && sticky != XCB_ATOM_NONE
            && skipTaskbar != XCB_ATOM_NONE && skipPager != XCB_ATOM_NONE;
    }
};

DesktopAtoms desktopAtoms(xcb_connection_t* connection)
{
    return {.desktop = internX11Atom(connection, "_NET_WM_DESKTOP"),
            .state = internX11Atom(connection, "_NET_WM_STATE"),
            .sticky = internX11Atom(connection, "_NET_WM_STATE_STICKY"),
            .skipTaskbar = internX11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
            .skipPager = internX11Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
}

// The handle is tested first because winId() would create a native window where there is none. 0
// tells the callers to stop.
xcb_window_t nativeWindow(QWindow& window)
{
    // The window's current native window: the one a change of window flags
    // made is not the one a widget may still remember.
    return window.handle() ? xcb_window_t(window.winId()) : xcb_window_t(0);
}

} // namespace

void setAllDesktopsBeforeMapping(QWindow& window)
{
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = nativeWindow(window);
    if (!connection || id == 0)
        return;
    const DesktopAtoms atoms = desktopAtoms(connection);
    if (!atoms.complete())
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &kAllDesktops);
    // Replace mode overwrites the whole list, so the present states are read first and merged. A
    // window that already has STICKY keeps it once and gains SKIP_TASKBAR and SKIP_PAGER.
    QList<xcb_atom_t> states = x11Property32(connection, id, atoms.state, XCB_ATOM_ATOM, kMaxStates);
    for (const xcb_atom_t wanted : {atoms.sticky, atoms.skipTaskbar, atoms.skipPager}) {
        if (!states.contains(wanted))
            states.append(wanted);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.state, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.constData());
    // xcb only queues requests; without the flush they could wait in the buffer.
    xcb_flush(connection);
}

void requestAllDesktopsWhileMapped(QWindow& window)
{
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = nativeWindow(window);
    if (!connection || id == 0)
        return;
    const xcb_window_t root = x11RootWindow(connection);
    const DesktopAtoms atoms = desktopAtoms(connection);
    if (root == 0 || !atoms.complete())
        return;
    sendClientMessageToRoot(connection, root, id, atoms.desktop, {kAllDesktops, kSourceApplication, 0, 0, 0});
    // A _NET_WM_STATE message carries at most two states, between the action and the source, so
    // three states take two messages.
    sendClientMessageToRoot(connection, root, id, atoms.state,
                            {kNetWmStateAdd, atoms.sticky, atoms.skipTaskbar, kSourceApplication, 0});
    sendClientMessageToRoot(connection, root, id, atoms.state,
                            {kNetWmStateAdd, atoms.skipPager, 0, kSourceApplication, 0});
    xcb_flush(connection);
}

void moveToCurrentDesktop(QWindow& window)
{
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t id = nativeWindow(window);
    if (!connection || id == 0 || !window.isVisible())
        return;
    const xcb_window_t root = x11RootWindow(connection);
    const xcb_atom_t desktopAtom = internX11Atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t currentAtom = internX11Atom(connection, "_NET_CURRENT_DESKTOP");
    if (root == 0 || desktopAtom == XCB_ATOM_NONE || currentAtom == XCB_ATOM_NONE)
        return;
    // The window manager writes both while it manages the window.
    const QList<uint32_t> current = x11Property32(connection, root, currentAtom, XCB_ATOM_CARDINAL, 1);
    const QList<uint32_t> desktop = x11Property32(connection, id, desktopAtom, XCB_ATOM_CARDINAL, 1);
    // The empty tests must come first, since constFirst() needs an element. With desktop 0
    // current, a window on 2 is sent to 0, while one on 0 or on every desktop gets no message.
    if (current.isEmpty() || desktop.isEmpty() || desktop.constFirst() == kAllDesktops
        || desktop.constFirst() == current.constFirst())
        return;
    sendClientMessageToRoot(connection, root, id, desktopAtom,
                            {current.constFirst(), kSourceApplication, 0, 0, 0});
    xcb_flush(connection);
}

} // namespace halvane

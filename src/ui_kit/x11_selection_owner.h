#pragma once

#include <xcb/xcb.h>

namespace halvane {

// The window owning the X11 selection `selection` (a compositor's
// "_NET_WM_CM_S<screen>", a system tray's "_NET_SYSTEM_TRAY_S<screen>");
// XCB_NONE when none does or the server does not answer.
xcb_window_t x11SelectionOwner(xcb_connection_t* connection, xcb_atom_t selection);

} // namespace halvane

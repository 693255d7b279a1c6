#pragma once

#include <QList>

#include <xcb/xcb.h>

#include <cstdint>

namespace halvane {

// The requests every talk with an X11 window manager starts from.

// The root window of the connection's first screen; 0 without one.
xcb_window_t x11RootWindow(xcb_connection_t* connection);

// The atom called `name` on `connection`, created if need be; XCB_ATOM_NONE
// when the server does not answer.
xcb_atom_t internX11Atom(xcb_connection_t* connection, const char* name);

// Sends a 32-bit client message about `window` to the root window, the way
// window managers take requests (EWMH): the caller flushes.
void sendClientMessageToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                             const uint32_t (&data)[5]);

// The 32-bit values of a window's property (at most `maxItems`); none when
// the window lacks it or it has another type.
QList<uint32_t> x11Property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                              uint32_t maxItems);

} // namespace halvane

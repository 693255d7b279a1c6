#pragma once

#include <xcb/xcb.h>

#include <cstdint>

namespace halvane {

// The two requests every talk with an X11 window manager starts from.

// The atom called `name` on `connection`, created if need be; XCB_ATOM_NONE
// when the server does not answer.
xcb_atom_t internX11Atom(xcb_connection_t* connection, const char* name);

// Sends a 32-bit client message about `window` to the root window, the way
// window managers take requests (EWMH): the caller flushes.
void sendClientMessageToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                             const uint32_t (&data)[5]);

} // namespace halvane

#pragma once

struct xcb_connection_t;

namespace halvane {

// The application's X11 connection, or null on any other platform (Wayland,
// the offscreen one of the tests).
xcb_connection_t* x11Connection();

} // namespace halvane

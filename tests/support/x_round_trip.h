#pragma once

#include <xcb/xcb.h>

#include <cstdlib>

namespace halvane::test {

// Returns once the X server has handled every request sent on `connection`
// so far. A flush only hands the requests to the server: another client that
// reads right after may still see the state before them.
inline void x11RoundTrip(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace halvane::test

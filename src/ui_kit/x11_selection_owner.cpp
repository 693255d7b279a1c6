/*
 * Makes one blocking round trip to the X server for a selection's owner.
 */
#include "ui_kit/x11_selection_owner.h"

#include <cstdlib>

namespace halvane {

xcb_window_t x11SelectionOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
    // xcb leaves the malloc'ed reply to the caller; free accepts null too.
    std::free(reply);
    return owner;
}

} // namespace halvane

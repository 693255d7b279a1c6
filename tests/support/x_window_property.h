#pragma once

#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace halvane::test {

// A window's 32-bit CARDINAL property as it stands on the server; none when
// the window lacks it (an empty list is a property of no values).
inline std::optional<QList<quint32>> x11Cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 65536), nullptr);
    std::optional<QList<quint32>> result;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        result = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return result;
}

} // namespace halvane::test

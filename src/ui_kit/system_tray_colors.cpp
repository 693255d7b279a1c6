/*
 * Finds the tray's colours through a chain where each step needs the one before: the screen number
 * names a selection, the selection's owner is the tray window, and a property of that window holds
 * the numbers that become four colours. A break at any step ends in no value.
 */
#include "ui_kit/system_tray_colors.h"

#include "platform/x11_root_messages.h"
#include "ui_kit/x11_selection_owner.h"
#include "ui_kit/x11_window_shape.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <algorithm>

namespace halvane {

namespace {

constexpr uint32_t kColorValues = 12;
constexpr double kChannelMax = 65535.0;

QColor colorAt(const QList<uint32_t>& values, qsizetype first)
{
    // Clamping comes before the division, so that no channel passes 1.0, the top of the range
    // fromRgbF takes; 32768 becomes about 0.5.
    const auto channel = [&](qsizetype i) { return float(std::min<uint32_t>(values.at(first + i), 65535) / kChannelMax); };
    return QColor::fromRgbF(channel(0), channel(1), channel(2));
}

} // namespace

std::optional<SystemTrayColors> readSystemTrayColors(xcb_connection_t* connection, int screen)
{
    if (!connection || screen < 0)
        return std::nullopt;
    const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    const xcb_atom_t selectionAtom = internX11Atom(connection, selection.constData());
    const xcb_atom_t colorsAtom = internX11Atom(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (selectionAtom == XCB_ATOM_NONE || colorsAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const xcb_window_t tray = x11SelectionOwner(connection, selectionAtom);
    if (tray == XCB_NONE)
        return std::nullopt;
    const QList<uint32_t> values = x11Property32(connection, tray, colorsAtom, XCB_ATOM_CARDINAL, kColorValues);
    // Fewer values would send colorAt past the end of the list: the success colour reads indices 9
    // to 11.
    if (values.size() != qsizetype(kColorValues))
        return std::nullopt;
    return SystemTrayColors{colorAt(values, 0), colorAt(values, 3), colorAt(values, 6), colorAt(values, 9)};
}

std::optional<SystemTrayColors> systemTrayColors()
{
    return readSystemTrayColors(x11Connection(), x11ScreenNumber());
}

} // namespace halvane

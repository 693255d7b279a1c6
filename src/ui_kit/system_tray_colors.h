#pragma once

#include <QColor>

#include <optional>

struct xcb_connection_t;

namespace halvane {

// The colours an X11 system tray asks its icons to be drawn in. A tray
// (freedesktop System Tray protocol) owns the selection
// `_NET_SYSTEM_TRAY_S<screen>`; its owner window may carry
// `_NET_SYSTEM_TRAY_COLORS`, twelve CARDINALs: the red, green and blue
// (0 ... 65535) of the foreground, error, warning and success colours. The
// foreground is what a one-colour glyph reads in on that panel.
struct SystemTrayColors {
    QColor foreground;
    QColor error;
    QColor warning;
    QColor success;

    bool operator==(const SystemTrayColors&) const = default;
};

// The colours of the tray on screen `screen` of `connection`; none without a
// tray, when the tray gives none or gives them malformed.
std::optional<SystemTrayColors> readSystemTrayColors(xcb_connection_t* connection, int screen);

// The same on the application's own X11 connection and screen; none on any
// other platform (Wayland, the offscreen one of the tests).
std::optional<SystemTrayColors> systemTrayColors();

} // namespace halvane

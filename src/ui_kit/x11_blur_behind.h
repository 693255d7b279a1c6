#pragma once

#include <xcb/xcb.h>

#include <QList>
#include <QRect>

#include <optional>

class QRegion;
class QWidget;

namespace halvane {

// Blur of what lies behind a window. X11 has no standard for it: KWin (and
// compositors that follow it) blur, under a window carrying
// `_KDE_NET_WM_BLUR_BEHIND_REGION`, the rectangles that property lists
// (CARDINALs x, y, width, height in the window's pixels; an empty list: the
// whole window), and say so by listing the atom in the root window's
// `_NET_SUPPORTED`. Elsewhere nothing blurs and the views keep their tinted
// fill.

// Whether the window manager on `connection` lists the blur property in
// `_NET_SUPPORTED` now.
bool blurBehindOffered(xcb_connection_t* connection);

// Asks for blur behind `rects` of `window` (none: the whole window) where
// the window manager offers it; where it does not, or for an empty list of
// rectangles, takes the property away. True when blur was asked for. The
// caller flushes.
bool requestBlurBehind(xcb_connection_t* connection, xcb_window_t window, const std::optional<QList<QRect>>& rects);

// The same for a top-level widget on the application's X11 connection, its
// `region` in the widget's coordinates; false off X11 (Wayland, the tests'
// offscreen platform) and before the widget has its native window.
bool requestBlurBehind(QWidget& window, const std::optional<QRegion>& region);

} // namespace halvane

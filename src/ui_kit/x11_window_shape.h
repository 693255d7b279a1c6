#pragma once

#include <QList>
#include <QRect>

#include <optional>

struct xcb_connection_t;
class QRegion;
class QWidget;

namespace halvane {

// The application's X11 connection, or null on any other platform (Wayland,
// the offscreen one of the tests).
xcb_connection_t* x11Connection();

// The screen of that connection: the one DISPLAY names (":0.1" is screen
// 1), 0 when it names none.
int x11ScreenNumber();

// The rectangles of `region` (in a window's coordinates) in the window's
// device pixels at `scale`, each grown outwards to whole pixels.
QList<QRect> devicePixelRects(const QRegion& region, double scale);

// The two shapes of a top-level window (X Shape extension): `bounding` is
// what the window shows; `input` is what takes pointer input (an empty
// region lets every click through). No region removes the shape, so the
// whole window counts. Qt sets the input shape only when a window's input
// transparency is switched, to the size the window had then, and never
// follows a resize; the bounding shape through QWidget::setMask would also
// clip the window's own rendering. Does nothing off X11 or before the
// window has its native window.
enum class WindowShapeKind { bounding, input };
void setWindowShape(QWidget& window, WindowShapeKind kind, const std::optional<QRegion>& region);

} // namespace halvane

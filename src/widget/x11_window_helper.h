#pragma once

class QRegion;
class QWidget;

namespace halvane {

// Puts a shown top-level window on every virtual desktop and keeps it off the
// task bar and pager (EWMH). Does nothing on platforms other than X11, such
// as the offscreen one of the tests.
void makeStickyOnAllDesktops(QWidget& window);

// Sets the part of a shown top-level window that takes pointer input (X
// Shape extension, input kind); an empty region lets every click through.
// Qt itself sets this shape only when a window's input transparency is
// switched, to the size the window had then, and never follows a resize, so
// the panel sets it itself. Does nothing on platforms other than X11.
void setInputShape(QWidget& window, const QRegion& region);

} // namespace halvane

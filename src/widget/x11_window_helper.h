#pragma once

class QWidget;

namespace halvane {

// Puts a shown top-level window on every virtual desktop and keeps it off the
// task bar and pager (EWMH). Does nothing on platforms other than X11, such
// as the offscreen one of the tests.
void makeStickyOnAllDesktops(QWidget& window);

} // namespace halvane

#pragma once

#include <QColor>
#include <QPalette>

namespace halvane {

// A whole light palette (dark text on light surfaces, in every colour group)
// for windows that keep the light appearance whatever the desktop's theme:
// with every role set, no dark theme's light text shows through.
QPalette lightPalette(const QColor& window);

} // namespace halvane

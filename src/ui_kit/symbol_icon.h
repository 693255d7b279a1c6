#pragma once

#include "ui_kit/symbols.h"

#include <QColor>
#include <QFont>
#include <QIcon>

namespace halvane {

// A drawn symbol as a 16-point icon (drawn at twice the size for
// high-density screens), in one colour per state: at rest, under the
// pointer (or highlighted in a menu) and disabled. For marks on rows and
// buttons that follow the palette, which a theme's stock icon does not.
struct SymbolIconColors {
    QColor normal;
    QColor active;
    QColor disabled;
};

QIcon symbolIcon(Symbol symbol, qreal size, QFont::Weight weight, const SymbolIconColors& colors);

} // namespace halvane

#pragma once

#include <QIcon>

class QPalette;

namespace halvane {

// The tick that marks a menu's current row: the drawn checkmark in the
// menu's text colour (and its highlighted-text colour while the row is
// under the pointer). Rows that are not current carry no icon and are not
// checkable, so no style draws an empty check box beside them.
QIcon menuTickIcon(const QPalette& menuPalette);

} // namespace halvane

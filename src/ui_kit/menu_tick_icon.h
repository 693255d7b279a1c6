#pragma once

#include <QIcon>

class QAction;
class QMenu;
class QPalette;
class QString;

namespace halvane {

// The tick that marks a menu's current row: the drawn checkmark in the
// menu's text colour (and its highlighted-text colour while the row is
// under the pointer). Rows that are not current carry no icon and are not
// checkable, so no style draws an empty check box beside them.
QIcon menuTickIcon(const QPalette& menuPalette);

// Adds one row of a choice submenu to `menu`: `text` as written (never a
// mnemonic), with the tick in front when it names the current choice and
// nothing in front otherwise. Every menu that offers a choice of values
// builds its rows here, so they all look alike in any palette.
QAction* addChoiceRow(QMenu& menu, const QString& text, bool current);

} // namespace halvane

#pragma once

#include "widget/widget_menu_model.h"

#include <functional>

class QMenu;

namespace halvane {

// Fills `menu` with the widget menu's entries: submenus as submenus, their
// rows as choice rows (a tick on the marked one, nothing on the others),
// separators as separators. Choosing an entry calls `choose` with it.
void fillWidgetMenu(QMenu& menu, const QList<WidgetMenuEntry>& entries,
                    const std::function<void(const WidgetMenuEntry&)>& choose);

} // namespace halvane

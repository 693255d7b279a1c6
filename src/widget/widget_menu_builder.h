#pragma once

#include "widget/widget_menu_model.h"

#include <functional>

class QMenu;

namespace halvane {

// Fills `menu` with the widget menu's entries: submenus as submenus, marked
// rows as checked items, separators as separators. Choosing an entry calls
// `choose` with it.
void fillWidgetMenu(QMenu& menu, const QList<WidgetMenuEntry>& entries,
                    const std::function<void(const WidgetMenuEntry&)>& choose);

} // namespace halvane

#include "widget/widget_menu_builder.h"

#include "ui_kit/menu_text.h"
#include "ui_kit/menu_tick_icon.h"

#include <QMenu>

namespace halvane {

void fillWidgetMenu(QMenu& menu, const QList<WidgetMenuEntry>& entries,
                    const std::function<void(const WidgetMenuEntry&)>& choose)
{
    for (const WidgetMenuEntry& entry : entries) {
        switch (entry.type) {
        case WidgetMenuEntry::Type::separator:
            menu.addSeparator();
            break;
        case WidgetMenuEntry::Type::submenu: {
            QMenu* submenu = menu.addMenu(menuText(entry.text));
            fillWidgetMenu(*submenu, entry.rows, choose);
            break;
        }
        case WidgetMenuEntry::Type::button: {
            // Submenu rows (which store a value) are choices: the current
            // one carries the tick, the others nothing, as in the tray menu.
            QAction* action = entry.value.isEmpty() ? menu.addAction(menuText(entry.text))
                                                    : addChoiceRow(menu, entry.text, entry.checked);
            QObject::connect(action, &QAction::triggered, &menu, [choose, entry] { choose(entry); });
            break;
        }
        }
    }
}

} // namespace halvane

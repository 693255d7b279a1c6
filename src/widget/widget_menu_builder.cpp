#include "widget/widget_menu_builder.h"

#include "ui_kit/menu_text.h"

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
            // Rows are plain checkable items, so the current one shows a
            // checkmark (an exclusive group would draw a radio dot).
            QMenu* submenu = menu.addMenu(menuText(entry.text));
            fillWidgetMenu(*submenu, entry.rows, choose);
            break;
        }
        case WidgetMenuEntry::Type::button: {
            QAction* action = menu.addAction(menuText(entry.text));
            // Submenu rows (which store a value) carry the checkmark.
            action->setCheckable(!entry.value.isEmpty());
            action->setChecked(entry.checked);
            QObject::connect(action, &QAction::triggered, &menu, [choose, entry] { choose(entry); });
            break;
        }
        }
    }
}

} // namespace halvane

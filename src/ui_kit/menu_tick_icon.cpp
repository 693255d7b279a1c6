/*
 * Builds the rows of a choice menu: the label is escaped, and the current row alone gets a
 * checkmark coloured from the menu's palette.
 */
#include "ui_kit/menu_tick_icon.h"

#include "ui_kit/menu_text.h"
#include "ui_kit/symbol_icon.h"

#include <QMenu>
#include <QPalette>

namespace halvane {

namespace {

constexpr qreal kSymbolSize = 12;

} // namespace

QIcon menuTickIcon(const QPalette& menuPalette)
{
    // Colours are read from the palette at the time of the call.
    return symbolIcon(Symbol::Checkmark, kSymbolSize, QFont::DemiBold,
                      {.normal = menuPalette.color(QPalette::Active, QPalette::Text),
                       .active = menuPalette.color(QPalette::Active, QPalette::HighlightedText),
                       .disabled = menuPalette.color(QPalette::Disabled, QPalette::Text)});
}

QAction* addChoiceRow(QMenu& menu, const QString& text, bool current)
{
    QAction* action = menu.addAction(menuText(text));
    if (current)
        action->setIcon(menuTickIcon(menu.palette()));
    // Set per action, this overrides an application-wide setting that hides menu icons, which
    // would hide the tick too.
    action->setIconVisibleInMenu(true);
    return action;
}

} // namespace halvane

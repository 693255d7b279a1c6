#pragma once

#include <QList>
#include <QString>

namespace halvane {

// The entries of the widget's two menus (the card's right-click menu and the
// album card's quick menu), as plain data: what each row says, whether it
// carries a checkmark and what choosing it does. Both menus are built from
// this one model; WidgetMenuCommands runs the commands.
enum class WidgetMenuKind { rightClick, quick };

enum class WidgetMenuCommand {
    none,
    openRecordShop,
    setWindowLayer,     // the row's value is a window layer's raw text
    setWidgetTheme,     // the row's value is a widget style's raw text
    flipCard,
    toggleWindowLayer,
    hideWidget,
    openSettings,
    quit,
};

struct WidgetMenuEntry {
    enum class Type { button, separator, submenu };

    Type type = Type::button;
    QString text;
    WidgetMenuCommand command = WidgetMenuCommand::none;
    QString value;                  // the raw text a submenu row stores
    bool checked = false;           // the row names the current choice
    QList<WidgetMenuEntry> rows;    // a submenu's rows

    bool operator==(const WidgetMenuEntry&) const = default;
};

// The menu for the stored style ("sd.theme") and layer ("sd.layer") texts.
// The right-click menu leaves out the layer submenu in the island style; the
// quick menu lists the style submenu first and always has the layer one.
// The vinyl style is never offered, so with it stored no style row is marked.
// Without a system tray the entry that hides the widget into it is left out:
// nothing would bring the widget back but a relaunch.
QList<WidgetMenuEntry> buildWidgetMenu(WidgetMenuKind kind, const QString& themeRaw, const QString& layerRaw,
                                       bool trayAvailable);

} // namespace halvane

#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

namespace halvane {

class WidgetSettings;

// One row of a status-menu submenu: a button, checked when it shows the
// current value.
struct StatusMenuRow {
    QString text;
    bool checked = false;
    std::function<void()> choose;
    bool available = true;   // false: shown marked, never chosen
};

// One entry of the status menu, top to bottom.
struct StatusMenuEntry {
    enum class Kind { button, separator, submenu, toggle };

    Kind kind = Kind::button;
    QString text;
    QKeySequence shortcut;
    bool checked = false;          // toggles: the current state
    QList<StatusMenuRow> rows;     // submenus
    std::function<void()> action;  // buttons; toggles: flips the state
};

// The status-bar menu's content, derived from the settings each time it is
// asked for: the record shop, the widget panel, its layer, style and source,
// the card flip, the flip sound, the settings window and quitting.
class StatusMenuModel final {
public:
    // What the menu's buttons reach; each may be empty (the button then does
    // nothing).
    struct Actions {
        std::function<void()> showShop;
        std::function<void()> showWidget;
        std::function<void()> collapseWidget;
        std::function<void()> openSettings;
        std::function<void()> quit;
        // Whether players followed through scripts (the Music app, the
        // Spotify app) can be followed on this system; empty: they can.
        std::function<bool()> scriptedPlayersAvailable;
    };

    // The mark after a source row that this system cannot follow.
    static inline const QString kUnavailableSuffix = QStringLiteral("（此系统不可用）");

    StatusMenuModel(WidgetSettings& settings, Actions actions);

    QList<StatusMenuEntry> entries() const;

private:
    StatusMenuEntry layerMenu() const;
    StatusMenuEntry styleMenu() const;
    StatusMenuEntry sourceMenu() const;
    static StatusMenuEntry button(const QString& text, std::function<void()> action,
                                  const QKeySequence& shortcut = {});

    WidgetSettings& m_settings;
    Actions m_actions;
};

} // namespace halvane

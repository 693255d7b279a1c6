#pragma once

#include "app/status_menu_model.h"

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace halvane {

// The status-bar item: a tray icon with the drawn glyph and the menu built
// from StatusMenuModel, rebuilt whenever a setting it shows changes. Where
// the desktop has no tray the menu is still built; the application then is
// reached by launching it again.
class StatusMenu final : public QObject {
    Q_OBJECT
public:
    StatusMenu(WidgetSettings& settings, StatusMenuModel::Actions actions, QObject* parent = nullptr);
    ~StatusMenu() override;

    // Shows the tray icon when the desktop has a tray; false otherwise.
    bool showInTray();

    QMenu& menu() const { return *m_menu; }

private:
    void rebuild();

    StatusMenuModel m_model;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};

} // namespace halvane

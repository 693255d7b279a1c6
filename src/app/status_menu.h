#pragma once

#include "app/status_menu_model.h"

#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;

namespace halvane {

// The status-bar item: a tray icon with the drawn glyph and the menu built
// from StatusMenuModel, rebuilt whenever a setting it shows changes. The
// menu is built when first needed (the tray shown, or menu() asked for):
// where the desktop has no tray nothing shows it, and the application is
// reached by launching it again. A left click on the icon pops the menu at
// the pointer too, as tray hosts that show it only on a right click would
// otherwise do nothing; where no screen holds the pointer (the host gave no
// usable place) the click opens the shop instead.
class StatusMenu final : public QObject {
    Q_OBJECT
public:
    StatusMenu(WidgetSettings& settings, StatusMenuModel::Actions actions, QObject* parent = nullptr);
    ~StatusMenu() override;

    // Shows the tray icon when the desktop has a tray; false otherwise.
    bool showInTray();

    // The menu, built on the first call.
    QMenu& menu();

    // The tray icon's picture: the glyph in the colour the system tray asks
    // for (`_NET_SYSTEM_TRAY_COLORS`) where it asks, else one that reads on
    // light and dark panels; never the app's own palette, which says
    // nothing about the panel.
    static QIcon trayIcon();

    // What a click on the tray icon does, the pointer at `cursor` (global).
    void handleActivation(QSystemTrayIcon::ActivationReason reason, const QPoint& cursor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    StatusMenuModel::Actions m_actions;
    StatusMenuModel m_model;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};

} // namespace halvane

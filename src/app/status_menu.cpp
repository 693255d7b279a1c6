#include "app/status_menu.h"

#include "app/app_artwork.h"
#include "library/widget_settings.h"
#include "ui_kit/menu_text.h"
#include "ui_kit/menu_tick_icon.h"
#include "ui_kit/system_tray_colors.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

namespace halvane {

StatusMenu::StatusMenu(WidgetSettings& settings, StatusMenuModel::Actions actions, QObject* parent)
    : QObject(parent)
    , m_actions(actions)
    , m_model(settings, std::move(actions))
{
    for (const auto signal : {&WidgetSettings::themeRawChanged, &WidgetSettings::layerRawChanged,
                              &WidgetSettings::sourcePrefRawChanged, &WidgetSettings::enableFlipSoundChanged}) {
        connect(&settings, signal, this, &StatusMenu::rebuild, Qt::QueuedConnection);
    }
}

StatusMenu::~StatusMenu() = default;

QMenu& StatusMenu::menu()
{
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        // The tick takes the menu's text colour: a new palette redraws it.
        m_menu->installEventFilter(this);
        rebuild();
    }
    return *m_menu;
}

bool StatusMenu::showInTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>(trayIcon());
        m_tray->setToolTip(QStringLiteral("Halvane"));
        m_tray->setContextMenu(&menu());
        connect(m_tray.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { handleActivation(reason, QCursor::pos()); });
    } else {
        m_tray->setIcon(trayIcon());   // the tray (or its colours) may have changed since
    }
    m_tray->show();
    return true;
}

QIcon StatusMenu::trayIcon()
{
    // The tray's panel, not the app's palette, decides what reads there.
    const std::optional<SystemTrayColors> colors = systemTrayColors();
    return AppArtwork::trayIcon(colors ? std::optional(colors->foreground) : std::nullopt);
}

void StatusMenu::handleActivation(QSystemTrayIcon::ActivationReason reason, const QPoint& cursor)
{
    // A right click brings the context menu through the host itself.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    if (QGuiApplication::screenAt(cursor)) {
        menu().popup(cursor);
    } else if (m_actions.showShop) {
        m_actions.showShop();
    }
}

bool StatusMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (m_menu && watched == m_menu.get() && event->type() == QEvent::PaletteChange) {
        QMetaObject::invokeMethod(this, &StatusMenu::rebuild, Qt::QueuedConnection);
        // A new desktop theme usually recolours the panel too: ask the tray again.
        if (m_tray)
            m_tray->setIcon(trayIcon());
    }
    return QObject::eventFilter(watched, event);
}

void StatusMenu::rebuild()
{
    // A menu not built yet is built from the settings as they are then.
    if (!m_menu)
        return;
    m_menu->clear();
    for (const StatusMenuEntry& entry : m_model.entries()) {
        switch (entry.kind) {
        case StatusMenuEntry::Kind::separator:
            m_menu->addSeparator();
            break;
        case StatusMenuEntry::Kind::button: {
            QAction* action = m_menu->addAction(menuText(entry.text));
            action->setShortcut(entry.shortcut);
            connect(action, &QAction::triggered, this, entry.action);
            break;
        }
        case StatusMenuEntry::Kind::toggle: {
            QAction* action = m_menu->addAction(menuText(entry.text));
            action->setCheckable(true);
            action->setChecked(entry.checked);
            connect(action, &QAction::triggered, this, entry.action);
            break;
        }
        case StatusMenuEntry::Kind::submenu: {
            // Rows are plain buttons: the current one carries a tick.
            QMenu* submenu = m_menu->addMenu(menuText(entry.text));
            for (const StatusMenuRow& row : entry.rows) {
                QAction* action = addChoiceRow(*submenu, row.text, row.checked);
                action->setEnabled(row.available);
                connect(action, &QAction::triggered, this, row.choose);
            }
            break;
        }
        }
    }
}

} // namespace halvane

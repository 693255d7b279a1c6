/*
 * Carries out the command of a chosen menu entry. `run` splits the commands three ways: window
 * entries are posted as notifications, flip and quit call the functions given at construction, and
 * style and layer entries write raw text to the settings. The setters can also be called directly
 * and end in the same announcement, so both routes reach listeners alike.
 */
#include "widget/widget_menu_commands.h"

#include "library/widget_settings.h"
#include "platform/app_notifications.h"
#include "widget/widget_notifications.h"

namespace halvane {

WidgetMenuCommands::WidgetMenuCommands(WidgetSettings& settings, std::function<void()> flipCard,
                                       std::function<void()> quit)
    : m_settings(settings)
    , m_flipCard(std::move(flipCard))
    , m_quit(std::move(quit))
{
}

void WidgetMenuCommands::run(const WidgetMenuEntry& entry)
{
    switch (entry.command) {
    case WidgetMenuCommand::none:
        return;
    case WidgetMenuCommand::openRecordShop:
        AppNotifications::shared().post(WidgetNotifications::openRecordShopWindow);
        return;
    case WidgetMenuCommand::setWindowLayer:
        // A value that names no layer stores nothing and announces nothing.
        if (const auto mode = enumFromRaw<WindowLayerMode>(entry.value))
            setWindowLayer(*mode);
        return;
    case WidgetMenuCommand::setWidgetTheme:
        if (const auto theme = enumFromRaw<WidgetTheme>(entry.value))
            setWidgetTheme(*theme);
        return;
    case WidgetMenuCommand::flipCard:
        // Calling an empty std::function throws, so without a callback the entry does nothing.
        if (m_flipCard)
            m_flipCard();
        return;
    case WidgetMenuCommand::toggleWindowLayer:
        toggleWindowLayer();
        return;
    case WidgetMenuCommand::hideWidget:
        AppNotifications::shared().post(WidgetNotifications::hideWidgetWindow);
        return;
    case WidgetMenuCommand::openSettings:
        AppNotifications::shared().post(WidgetNotifications::openSettingsWindow);
        return;
    case WidgetMenuCommand::quit:
        if (m_quit)
            m_quit();
        return;
    }
}

void WidgetMenuCommands::setWindowLayer(WindowLayerMode mode)
{
    m_settings.setLayerRaw(rawValue(mode));
    announce();
}

void WidgetMenuCommands::setWidgetTheme(WidgetTheme theme)
{
    m_settings.setThemeRaw(rawValue(theme));
    announce();
}

void WidgetMenuCommands::toggleWindowLayer()
{
    // Any text but the desktop one goes to desktop, in step with the label `buildWidgetMenu` gives
    // this entry.
    const bool onDesktop = m_settings.layerRaw() == rawValue(WindowLayerMode::desktop);
    m_settings.setLayerRaw(rawValue(onDesktop ? WindowLayerMode::floating : WindowLayerMode::desktop));
    announce();
}

void WidgetMenuCommands::announce()
{
    // Comes after the store, so a listener that reads the settings finds the new text.
    Q_EMIT m_settings.changed();
}

} // namespace halvane

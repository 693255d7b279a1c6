#pragma once

#include "app/app_coordinator_parts.h"

#include <QObject>

#include <memory>

namespace halvane {

class AppNotifications;
class NotchIslandState;
class SettingsWindow;
class Telemetry;

// The top of the application. Builds the run's long-lived objects in a fixed
// order at launch, lets the record shop and the widget take turns on screen,
// answers the windows' notifications, reopens the shop, opens the settings
// window and pauses the active source when the application quits.
class AppCoordinator final : public QObject {
    Q_OBJECT
public:
    static inline const QString kOpenRecordShopWindow = QStringLiteral("Spindara.openRecordShopWindow");
    static inline const QString kHideWidgetWindow = QStringLiteral("Spindara.hideWidgetWindow");
    static inline const QString kOpenSettingsWindow = QStringLiteral("Spindara.openSettingsWindow");

    // Makes the settings and takes the store (restoring the stored source).
    AppCoordinator(AppCoordinatorParts parts, Telemetry& telemetry, NotchIslandState& island,
                   AppNotifications& notifications, QObject* parent = nullptr);
    ~AppCoordinator() override;

    WidgetSettings& settings() const { return *m_settings; }
    // Made on first use.
    AppCoordinatorParts::Music& music();

    // The launch sequence: icon, now-playing controller, record shop
    // (shown), updater, "appLaunched", notification observers. The widget
    // panel, hidden while the shop is up, is built the first time it is
    // shown or snapped; until then hiding it has nothing to hide.
    void applicationDidFinishLaunching();
    // Closes any pop-up menu left open and shows the record shop again;
    // answers true.
    bool applicationShouldHandleReopen();
    // Pauses the active source (once per run).
    void applicationWillTerminate();
    // Pauses the active source, then ends the main loop.
    void quit();

    void openSettings();
    // The shop's hand-overs: collapse the island and take the panel away, or
    // bring it up.
    void hideWidget();
    void showWidget();
    void snapWidget(ScreenAnchor anchor);

    // None until the panel was first shown.
    AppCoordinatorParts::WidgetPanel* widgetPanel() const { return m_widgetPanel.get(); }
    AppCoordinatorParts::ShopWindow* shopWindow() const { return m_shopWindow.get(); }
    SettingsWindow* settingsWindow() const { return m_settingsWindow.get(); }
    bool isQuitting() const { return m_isQuitting; }

private:
    // Enough for a menu and its open submenus; a pop-up that refuses to
    // close cannot hold the reopen in a loop.
    static constexpr int kMaxOpenPopups = 8;

    void drawApplicationIcon();
    void observeNotifications();
    // The panel, built on first use once the application has launched.
    AppCoordinatorParts::WidgetPanel* shownWidgetPanel();
    void handleNotification(const QString& name);

    AppCoordinatorParts m_parts;
    Telemetry& m_telemetry;
    NotchIslandState& m_island;
    AppNotifications& m_notifications;
    std::unique_ptr<WidgetSettings> m_settings;
    std::unique_ptr<AppCoordinatorParts::Music> m_music;
    std::unique_ptr<AppCoordinatorParts::WidgetPanel> m_widgetPanel;
    std::unique_ptr<AppCoordinatorParts::ShopWindow> m_shopWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    bool m_isQuitting = false;
    bool m_hasPausedAtQuit = false;
};

} // namespace halvane

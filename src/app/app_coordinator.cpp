#include "app/app_coordinator.h"

#include "app/app_artwork.h"
#include "app/first_frame.h"
#include "platform/telemetry.h"
#include "app/settings_window.h"
#include "library/widget_settings.h"
#include "platform/app_notifications.h"
#include "widget/notch_island_state.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace halvane {

AppCoordinator::AppCoordinator(AppCoordinatorParts parts, Telemetry& telemetry, NotchIslandState& island,
                               AppNotifications& notifications, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_telemetry(telemetry)
    , m_island(island)
    , m_notifications(notifications)
    , m_settings(m_parts.makeSettings())
{
    // Taking the store restores the stored source and loads its cache.
    m_parts.currentBackend();
}

AppCoordinator::~AppCoordinator() = default;

AppCoordinatorParts::Music& AppCoordinator::music()
{
    if (!m_music)
        m_music = m_parts.makeMusic(*m_settings);
    return *m_music;
}

void AppCoordinator::applicationDidFinishLaunching()
{
    AppCoordinatorParts::Music& controller = music();

    QPointer<AppCoordinator> self(this);
    m_shopWindow = m_parts.makeShopWindow(
        controller, *m_settings,
        [self] {
            if (self)
                self->hideWidget();
        },
        [self] {
            // A window closing on the way out brings up nothing.
            if (self && !self->m_isQuitting)
                self->showWidget();
        });
    m_shopWindow->show();
    // The window manager's icon can wait for the first frame; drawn sooner,
    // it would take a core from it.
    FirstFrame::then(this, [this] { drawApplicationIcon(); });
    if (m_parts.afterFirstFrame)
        FirstFrame::then(this, [this] { m_parts.afterFirstFrame(*m_settings); });

    if (m_parts.startUpdater)
        m_parts.startUpdater();

    const QString style =
        rawValue(enumFromRaw<WidgetTheme>(m_settings->themeRaw()).value_or(WidgetTheme::halvane));
    m_telemetry.send(QStringLiteral("appLaunched"), {{QStringLiteral("backend"), rawValue(m_parts.currentBackend())},
                                                     {QStringLiteral("widgetStyle"), style}});
    observeNotifications();
}

void AppCoordinator::drawApplicationIcon()
{
    if (!m_parts.setApplicationIcon)
        return;
    // Off the GUI thread, so that no frame waits for it.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
        m_parts.setApplicationIcon(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([] { return AppArtwork::appIconImage(AppArtwork::kDockIconSide); }));
}

void AppCoordinator::observeNotifications()
{
    connect(&m_notifications, &AppNotifications::posted, this, &AppCoordinator::handleNotification,
            Qt::QueuedConnection);
}

void AppCoordinator::handleNotification(const QString& name)
{
    if (name == kOpenRecordShopWindow) {
        if (m_shopWindow)
            m_shopWindow->show();
    } else if (name == kHideWidgetWindow) {
        // Unlike hideWidget, an expanded island stays expanded.
        if (m_widgetPanel)
            m_widgetPanel->orderOut();
    } else if (name == kOpenSettingsWindow) {
        openSettings();
    }
}

bool AppCoordinator::applicationShouldHandleReopen()
{
    // A pop-up menu still open (say the widget's, whose window the shop is
    // about to hide) keeps the pointer and keyboard grabbed, and the shop
    // brought forward would answer nothing: it closes first.
    for (int left = kMaxOpenPopups; left > 0 && QApplication::activePopupWidget(); --left)
        QApplication::activePopupWidget()->close();
    if (m_shopWindow)
        m_shopWindow->show();
    return true;
}

void AppCoordinator::applicationWillTerminate()
{
    m_isQuitting = true;
    if (m_hasPausedAtQuit)
        return;
    m_hasPausedAtQuit = true;
    if (m_parts.pauseAtQuit)
        m_parts.pauseAtQuit(m_parts.currentBackend(), music());
}

void AppCoordinator::quit()
{
    applicationWillTerminate();
    if (m_parts.exitApplication)
        m_parts.exitApplication();
}

void AppCoordinator::openSettings()
{
    if (!m_settingsWindow) {
        QPointer<AppCoordinator> self(this);
        m_settingsWindow = m_parts.makeSettingsWindow(music(), *m_settings, [self](ScreenAnchor anchor) {
            if (self)
                self->snapWidget(anchor);
        });
    }
    if (m_settingsWindow)
        m_settingsWindow->present();
}

void AppCoordinator::hideWidget()
{
    m_island.setExpanded(false);
    if (m_widgetPanel)
        m_widgetPanel->orderOut();
}

AppCoordinatorParts::WidgetPanel* AppCoordinator::shownWidgetPanel()
{
    // Before launch there is no controller to show.
    if (!m_widgetPanel && m_shopWindow)
        m_widgetPanel = m_parts.makeWidgetPanel(music(), *m_settings);
    return m_widgetPanel.get();
}

void AppCoordinator::showWidget()
{
    if (auto* panel = shownWidgetPanel())
        panel->showAndFocus();
}

void AppCoordinator::snapWidget(ScreenAnchor anchor)
{
    if (auto* panel = shownWidgetPanel())
        panel->snapToAnchor(anchor);
}

} // namespace halvane

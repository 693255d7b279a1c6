/*
 * Drives the application coordinator through launch, notifications, reopening, settings and
 * quitting, with logging fakes in place of its music, widget panel and shop. The fixture's parts()
 * supplies the factories, and what they build appends to one shared PartsLog, so comparing a
 * single list checks the order of calls across different parts. launch() creates the coordinator
 * and finishes launching; a test can then clear the log, act and compare. Notifications are
 * delivered through the event loop, so a test that posts one must process events before it looks
 * at the log.
 */
#include "app/app_coordinator.h"
#include "app/first_frame.h"

#include "platform/telemetry.h"
#include "app/settings_window.h"
#include "library/widget_settings.h"
#include "platform/app_notifications.h"
#include "platform/preferences.h"
#include "support/fake_local_music_source.h"
#include "support/fake_spotify_source.h"
#include "support/manual_scheduler.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"
#include "widget/notch_island_state.h"

#include "settings_fakes.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// Every part logs what is done to it, in one list.
struct PartsLog {
    QStringList calls;
    bool musicPlaying = false;
};

// Reads the playing flag from the shared log rather than holding its own, so a test can change it
// after the coordinator has been given this object.
class LoggingMusic final : public AppCoordinatorParts::Music {
public:
    explicit LoggingMusic(PartsLog& log) : m_log(log) {}
    bool isPlaying() const override { return m_log.musicPlaying; }
    void togglePlayPause() override { m_log.calls.append(QStringLiteral("music.toggle")); }

private:
    PartsLog& m_log;
};

class LoggingPanel final : public AppCoordinatorParts::WidgetPanel {
public:
    explicit LoggingPanel(PartsLog& log) : m_log(log) {}
    void showAndFocus() override { m_log.calls.append(QStringLiteral("widget.show")); }
    void orderOut() override { m_log.calls.append(QStringLiteral("widget.orderOut")); }
    void snapToAnchor(ScreenAnchor anchor) override { m_log.calls.append(QStringLiteral("widget.snap ") + rawValue(anchor)); }

private:
    PartsLog& m_log;
};

// Shows as the real shop does: hides the widget, then refreshes the shelf.
class LoggingShop final : public AppCoordinatorParts::ShopWindow {
public:
    LoggingShop(PartsLog& log, std::function<void()> onHide, std::function<void()> onShow)
        : m_log(log), onHideWidget(std::move(onHide)), onShowWidget(std::move(onShow))
    {
    }
    void show() override
    {
        // Hiding comes before the log entry, so a built panel's "widget.orderOut" stands ahead of
        // "shop.show+refresh" in the list.
        onHideWidget();
        m_log.calls.append(QStringLiteral("shop.show+refresh"));
    }

private:
    PartsLog& m_log;

public:
    // Public so that a test can call them itself, standing in for the shop handing over to the
    // widget.
    std::function<void()> onHideWidget;
    std::function<void()> onShowWidget;
};

class AppCoordinatorTest : public ::testing::Test {
protected:
    // The lambdas capture the fixture, so the coordinator holding them must not outlive it. They
    // also read its fields when called, not when parts() runs.
    AppCoordinatorParts parts()
    {
        AppCoordinatorParts p;
        p.makeSettings = [this] {
            log.calls.append(QStringLiteral("settings"));
            return std::make_unique<WidgetSettings>(*preferences, telemetry);
        };
        // Read at each call, so a test can switch the backend before launch or between launch and
        // quit.
        p.currentBackend = [this] { return backend; };
        // Kept apart from the calls: the icon is drawn on a worker and set
        // whenever that ends, in whichever test's events are processed then.
        p.setApplicationIcon = [this](const QImage& icon) { iconsSet.append(icon.width()); };
        p.makeMusic = [this](WidgetSettings&) {
            log.calls.append(QStringLiteral("music"));
            return std::make_unique<LoggingMusic>(log);
        };
        p.makeWidgetPanel = [this](AppCoordinatorParts::Music&, WidgetSettings&) {
            log.calls.append(QStringLiteral("widget.build"));
            return std::make_unique<LoggingPanel>(log);
        };
        p.makeShopWindow = [this](AppCoordinatorParts::Music&, WidgetSettings&, std::function<void()> hide,
                                  std::function<void()> show) {
            log.calls.append(QStringLiteral("shop.build"));
            auto made = std::make_unique<LoggingShop>(log, std::move(hide), std::move(show));
            // A plain pointer kept before ownership moves to the caller; it is valid only as long
            // as the coordinator keeps the shop.
            shop = made.get();
            return made;
        };
        p.makeSettingsWindow = [this](AppCoordinatorParts::Music&, WidgetSettings& settings,
                                      std::function<void(ScreenAnchor)> onSnap) {
            log.calls.append(QStringLiteral("settingsWindow.build"));
            // Kept so that a test can request a snap without working the settings window's
            // controls.
            snap = std::move(onSnap);
            return std::make_unique<SettingsWindow>(settingsDeps.dependencies(settings));
        };
        p.startUpdater = [this] { log.calls.append(QStringLiteral("updater")); };
        p.pauseAtQuit = [this](LibraryBackend b, AppCoordinatorParts::Music& m) {
            // The flag is formatted as a number, so playing music gives "playing=1".
            log.calls.append(QStringLiteral("pause %1 playing=%2").arg(rawValue(b)).arg(m.isPlaying()));
        };
        p.exitApplication = [this] { log.calls.append(QStringLiteral("exit")); };
        return p;
    }

    // Preferences and the backend that should count at launch must be set before this call,
    // because the launch report is sent during it.
    AppCoordinator& launch()
    {
        coordinator = std::make_unique<AppCoordinator>(parts(), telemetry, island, notifications);
        coordinator->applicationDidFinishLaunching();
        return *coordinator;
    }

    // Declared first so that the temporary home is in place before the preferences are opened, and
    // is removed after everything that may use it.
    test::TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::RecordingTelemetry telemetry{*preferences};
    test::SettingsDependencies settingsDeps;
    NotchIslandState island;
    AppNotifications notifications;
    LibraryBackend backend = LibraryBackend::localFiles;
    PartsLog log;
    QList<int> iconsSet;
    LoggingShop* shop = nullptr;
    std::function<void(ScreenAnchor)> snap;
    // Declared last and therefore destroyed first, while the telemetry, island, notifications and
    // log that it and its parts refer to still exist.
    std::unique_ptr<AppCoordinator> coordinator;
};

} // namespace

TEST_F(AppCoordinatorTest, LaunchBuildsInOrderShowsTheShopAndReportsTheLaunch)
{
    preferences->setValue(QStringLiteral("sd.theme"), QStringLiteral("歌词条"));
    launch();
    // The widget panel, hidden behind the shop, is not built for the first frame.
    EXPECT_EQ(log.calls, QStringList({"settings", "music", "shop.build", "shop.show+refresh", "updater"}));
    // The icon waits for the first frame, is drawn off the GUI thread and
    // set when done.
    if (!FirstFrame::painted()) {
        // Processes events for a while, so an icon set too early would show up here. The check is
        // skipped when a first frame has already been painted, since the icon then has nothing to
        // wait for.
        QTest::qWait(50);
        EXPECT_TRUE(iconsSet.isEmpty());
    }
    QWidget frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !iconsSet.isEmpty(); }, 10'000));
    EXPECT_EQ(iconsSet, QList<int>({512}));
    // Still the five launch entries: showing a frame and setting the icon must not build the panel
    // or touch another part.
    EXPECT_EQ(log.calls.size(), 5);
    EXPECT_EQ(coordinator->widgetPanel(), nullptr);
    ASSERT_EQ(telemetry.sent.size(), 1);
    EXPECT_EQ(telemetry.sent[0].type, "appLaunched");
    EXPECT_EQ(telemetry.sent[0].payload,
              TelemetryPayload({{"backend", QStringLiteral("本地音乐")}, {"widgetStyle", QStringLiteral("歌词条")}}));

    // Built once, the first time it is shown; hidden from then on like any window.
    log.calls.clear();
    // Two shows but one "widget.build": the second call has to reuse the panel made by the first.
    shop->onShowWidget();
    shop->onShowWidget();
    coordinator->hideWidget();
    EXPECT_EQ(log.calls, QStringList({"widget.build", "widget.show", "widget.show", "widget.orderOut"}));
}

TEST_F(AppCoordinatorTest, AnUnknownStoredStyleIsReportedAsTheAlbumCard)
{
    preferences->setValue(QStringLiteral("sd.theme"), QStringLiteral("no such style"));
    // Set before launch, as the report takes its backend from this value. The unknown style must
    // fall back to a known name instead of being passed on as stored.
    backend = LibraryBackend::netease;
    launch();
    EXPECT_EQ(telemetry.sent[0].value("widgetStyle"), QStringLiteral("专辑卡"));
    EXPECT_EQ(telemetry.sent[0].value("backend"), QStringLiteral("网易云音乐 (ncm-cli)"));
}

TEST_F(AppCoordinatorTest, NotificationsReachTheWindowsAndHideLeavesTheIslandExpanded)
{
    launch();
    // Builds the panel first; without it the hide requests below would have nothing to log.
    shop->onShowWidget();
    log.calls.clear();
    island.setExpanded(true);
    notifications.post(AppCoordinator::kHideWidgetWindow);
    notifications.post(AppCoordinator::kOpenRecordShopWindow);
    // A name that must cause no call on any part: the expected list below has entries for the
    // first two posts alone.
    notifications.post(QStringLiteral("Spindara.toggleCardFlip"));
    EXPECT_TRUE(log.calls.isEmpty());   // delivered queued
    QCoreApplication::processEvents();
    EXPECT_EQ(log.calls, QStringList({"widget.orderOut", "widget.orderOut", "shop.show+refresh"}));
    // Posted "hide" leaves the island as it is; the shop's own hand-over
    // (the second orderOut) collapses it.
    EXPECT_FALSE(island.isExpanded());

    island.setExpanded(true);
    log.calls.clear();
    notifications.post(AppCoordinator::kHideWidgetWindow);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.calls, QStringList({"widget.orderOut"}));
    EXPECT_TRUE(island.isExpanded());
}

TEST_F(AppCoordinatorTest, NotificationsAndReopenBeforeLaunchDoNothing)
{
    coordinator = std::make_unique<AppCoordinator>(parts(), telemetry, island, notifications);
    // Drops whatever construction may have logged, so the final check covers just the reopen and
    // the notification.
    log.calls.clear();
    EXPECT_TRUE(coordinator->applicationShouldHandleReopen());
    notifications.post(AppCoordinator::kOpenRecordShopWindow);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(AppCoordinatorTest, ReopenShowsTheShopAndTheShopHandsOverToTheWidget)
{
    launch();
    log.calls.clear();
    island.setExpanded(true);
    EXPECT_TRUE(coordinator->applicationShouldHandleReopen());
    EXPECT_EQ(log.calls, QStringList({"shop.show+refresh"}));   // no panel built yet to hide
    // Collapsing the island does not depend on a panel: it happens here although none has been
    // built.
    EXPECT_FALSE(island.isExpanded());

    log.calls.clear();
    shop->onShowWidget();
    EXPECT_EQ(log.calls, QStringList({"widget.build", "widget.show"}));
    log.calls.clear();
    // The same reopen now logs a hide before the shop, because the hand-over above has built a
    // panel.
    EXPECT_TRUE(coordinator->applicationShouldHandleReopen());
    EXPECT_EQ(log.calls, QStringList({"widget.orderOut", "shop.show+refresh"}));
}

TEST_F(AppCoordinatorTest, ReopenClosesAMenuLeftOpen)
{
    launch();
    // The widget's menu, open while its window is hidden under it.
    QMenu menu;
    menu.addAction(QStringLiteral("回到主界面"));
    QMenu* submenu = menu.addMenu(QStringLiteral("组件样式"));
    submenu->addAction(QStringLiteral("专辑封面"));
    menu.popup(QPoint(10, 10));
    submenu->popup(QPoint(60, 10));
    // Confirms that the submenu is on top of its parent menu, so the reopen has two levels to
    // close. Closing the submenu alone would leave the parent as the active popup.
    ASSERT_EQ(QApplication::activePopupWidget(), submenu);

    log.calls.clear();
    EXPECT_TRUE(coordinator->applicationShouldHandleReopen());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(log.calls, QStringList({"shop.show+refresh"}));
}

TEST_F(AppCoordinatorTest, SettingsWindowIsBuiltOnceAndSnapsTheWidget)
{
    launch();
    coordinator->openSettings();
    SettingsWindow* first = coordinator->settingsWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Halvane 系统设置"));
    EXPECT_TRUE(first->isVisible());
    // Closing must only hide the window: the same pointer is used again below, and the
    // notification has to show that very object instead of building a second one.
    first->close();
    EXPECT_FALSE(first->isVisible());
    notifications.post(AppCoordinator::kOpenSettingsWindow);
    QCoreApplication::processEvents();
    EXPECT_EQ(coordinator->settingsWindow(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(log.calls.count(QStringLiteral("settingsWindow.build")), 1);

    // Nothing in this test has shown the widget, yet the snap has to reach a panel, so one must
    // have been built by then.
    snap(ScreenAnchor::topRight);
    EXPECT_EQ(log.calls.last(), QStringLiteral("widget.snap ") + rawValue(ScreenAnchor::topRight));
    first->hide();
}

TEST_F(AppCoordinatorTest, QuitPausesOnceThenExitsAndAClosingShopShowsNoWidget)
{
    launch();
    log.musicPlaying = true;
    // Changed after launch, so the expected "pause Spotify" also shows that the backend is read at
    // quit and not remembered from launch.
    backend = LibraryBackend::spotify;
    log.calls.clear();
    coordinator->quit();
    shop->onShowWidget();   // the shop window closing on the way out
    coordinator->applicationWillTerminate();   // and the loop's own end
    // Two things must be absent: a "widget.build" from the closing shop, and a second "pause" from
    // the terminate call that follows quit(). The pause comes before the exit, while the music
    // object is still there to be asked.
    EXPECT_EQ(log.calls, QStringList({"pause Spotify playing=1", "exit"}));
}

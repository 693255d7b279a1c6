/*
 * Drives a shop window controller with synthetic key and wheel events and direct calls, then
 * checks what came out: the selected index, the calls logged by fake services, the sounds played,
 * and how often the widget was hidden or shown. Input goes to the controller's real window, whose
 * handling ends in a step, a play or toggle call, or a collapse. Timed behaviour runs on a manual
 * scheduler, so a test moves time itself with advance. The first fixture shows the window before
 * the test body starts; the second installs a view factory and leaves showing to the test, because
 * the shelf must be set first.
 */
#include "shop/record_shop_window_controller.h"

#include "shop/record_shop_selection_state.h"
#include "shop/record_shop_window.h"
#include "library/widget_settings.h"
#include "platform/preferences.h"
#include "shop/record_shop_view.h"
#include "shop/shop_view_state.h"
#include "support/ui/fake_shop_view_services.h"
#include "support/manual_scheduler.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"
#include "support/ui/window_fakes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class RecordShopWindowControllerTest : public ::testing::Test {
protected:
    // Each test starts with the window shown over ten records, so one "refresh" is already logged
    // and widgetHides is already 1. Checks on exact call lists have to allow for that entry.
    RecordShopWindowControllerTest()
    {
        services.setShelf(10);
        controller.show();
        window = controller.window();
        // Qt gives keyboard focus to widgets of the active window, which the text field test
        // depends on.
        QApplication::setActiveWindow(window);
    }

    // A click is a press and its release with no scheduler time between them, so an arrow sent
    // this way steps once and never becomes a hold.
    void key(Qt::Key k, QWidget* target = nullptr) { QTest::keyClick(target ? target : window, k); }

    // Sends one half of a key stroke, so a test can leave a key held, lose its release, or mark
    // the event as auto-repeat.
    void sendKey(QEvent::Type type, Qt::Key k, bool autoRepeat, QWidget* target = nullptr)
    {
        QKeyEvent event(type, k, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(target ? target : window, &event);
    }

    // sendEvent delivers synchronously, so the accepted flag can be read straight afterwards.
    // Angle deltas count eighths of a degree: 120 is one notch of an ordinary wheel.
    bool wheel(const QPoint& at, const QPoint& angleDelta, const QPoint& pixelDelta = {})
    {
        QWheelEvent event(at, window->mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &event);
        return event.isAccepted();
    }

    // Members are built in this order and destroyed in reverse. The temporary home exists before
    // the preferences are opened, and the controller comes after everything it is given, so it
    // goes first.
    test::TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::RecordingTelemetry telemetry{*preferences};
    WidgetSettings settings{*preferences, telemetry};
    RecordShopSelectionState selection;
    test::FakeShopServices services;
    test::RecordingFlipSounds sounds;
    test::ManualScheduler scheduler;
    int widgetHides = 0;
    int widgetShows = 0;
    // The same scheduler fills two parameters, so one advance moves both together.
    RecordShopWindowController controller{services, settings, selection, sounds, scheduler, scheduler,
                                          [this] { ++widgetHides; }, [this] { ++widgetShows; }};
    RecordShopWindow* window = nullptr;
};

// Log entries expected in sounds.played: a plain flip for a single step, a rapid one for held keys
// and the wheel, and a settle when a rapid run ends.
const QString kFlip = QStringLiteral("flip 0.78");
const QString kRapidFlip = QStringLiteral("flip rapid 0.78");
const QString kSettle = QStringLiteral("settle 0.78");

} // namespace

TEST_F(RecordShopWindowControllerTest, ShowHidesTheWidgetFirstAndClosingOnlyHides)
{
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Halvane 私人歌单播放器"));
    EXPECT_EQ(window->size(), QSize(1120, 670));
    EXPECT_EQ(widgetHides, 1);
    // Comparing the whole list also proves that showing the window makes no other service call.
    EXPECT_EQ(services.calls, QStringList{QStringLiteral("refresh")});

    window->close();
    EXPECT_FALSE(window->isVisible());
    controller.show();
    EXPECT_EQ(controller.window(), window);   // the same window, kept for the run
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(widgetHides, 2);
    EXPECT_EQ(services.calls.count(QStringLiteral("refresh")), 2);
}

TEST_F(RecordShopWindowControllerTest, KeyRoutingWhileBrowsing)
{
    // The index goes 0, 1, 2, 1, with a flip sound for each of the three moves.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Left);
    EXPECT_EQ(selection.selectedIndex(), 1);
    EXPECT_EQ(sounds.played, (QStringList{kFlip, kFlip, kFlip}));

    key(Qt::Key_Return);
    EXPECT_TRUE(services.calls.contains(QStringLiteral("playTrack r1 0")));
    EXPECT_TRUE(selection.isShowingNowPlaying());

    // Esc closes the now-playing page first, then collapses the shop.
    key(Qt::Key_Escape);
    EXPECT_FALSE(selection.isShowingNowPlaying());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(widgetShows, 0);
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Collapsing with Escape also marks the widget as used, the flag that later decides whether
    // closing the window may bring it up.
    EXPECT_TRUE(settings.hasUserEnabledWidget());
    EXPECT_EQ(widgetShows, 1);
}

TEST_F(RecordShopWindowControllerTest, ReturnOnTheNowPlayingPageTogglesTheBackendsPlayer)
{
    selection.setShowingNowPlaying(true);
    struct Case {
        LibraryBackend backend;
        QString call;
    };
    const Case cases[] = {
        {LibraryBackend::localFiles, QString::fromUtf8("toggleProvider 本地音乐")},
        {LibraryBackend::appleMusic, QStringLiteral("toggleProvider Apple Music")},
        {LibraryBackend::netease, QStringLiteral("toggleNowPlaying")},
        {LibraryBackend::spotify, QStringLiteral("toggleNowPlaying")},
    };
    for (const Case& c : cases) {
        // Cleared on each round so the comparison sees this key press alone. The page stays open
        // throughout, and the backend is changed under the live controller, so it must be read at
        // the time of the press.
        services.calls.clear();
        services.currentBackend = c.backend;
        // Key_Enter is the keypad key; the other tests press Key_Return.
        key(Qt::Key_Enter);
        EXPECT_EQ(services.calls, QStringList{c.call});
    }
}

TEST_F(RecordShopWindowControllerTest, TextFieldKeepsItsKeysAndEscEndsTheEdit)
{
    auto* field = new QLineEdit(QStringLiteral("search"));
    window->setContentView(field);
    field->show();
    field->setFocus();
    // Without real focus the keys below would take the browsing route, so the test stops here
    // instead of reporting misleading failures.
    ASSERT_TRUE(window->isTextFieldFocused());

    key(Qt::Key_Left, field);
    // The cursor starts after the six letters of "search", so one Left puts it at 5 while the
    // record selection stays at 0.
    EXPECT_EQ(field->cursorPosition(), 5);
    EXPECT_EQ(selection.selectedIndex(), 0);
    key(Qt::Key_Return, field);
    EXPECT_FALSE(services.calls.contains(QStringLiteral("playTrack r0 0")));
    key(Qt::Key_Escape, field);
    EXPECT_FALSE(window->isTextFieldFocused());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(widgetShows, 0);

    // With the edit ended, the arrows step again.
    key(Qt::Key_Right);
    EXPECT_EQ(selection.selectedIndex(), 1);
}

TEST_F(RecordShopWindowControllerTest, HeldArrowFlipsFastAndSettlesOnce)
{
    // The press itself steps from 0 to 1; the hold then waits 365 ms before its first fast step.
    sendKey(QEvent::KeyPress, Qt::Key_Right, false);
    scheduler.advance(364);
    EXPECT_EQ(selection.selectedIndex(), 1);
    scheduler.advance(1);   // 0.365 s: the first fast step
    EXPECT_EQ(selection.selectedIndex(), 2);
    // X11 auto-repeat pairs change nothing.
    sendKey(QEvent::KeyRelease, Qt::Key_Right, true);
    // If the repeated release ended the hold, or the repeated press restarted the 365 ms wait, the
    // next 145 ms would bring no step and the index would stay at 2.
    sendKey(QEvent::KeyPress, Qt::Key_Right, true);
    scheduler.advance(145);
    EXPECT_EQ(selection.selectedIndex(), 3);
    sendKey(QEvent::KeyRelease, Qt::Key_Right, false);
    scheduler.advance(1000);
    EXPECT_EQ(selection.selectedIndex(), 3);
    EXPECT_EQ(sounds.played, (QStringList{kFlip, kRapidFlip, kRapidFlip, kSettle}));
}

TEST_F(RecordShopWindowControllerTest, HeldArrowWhoseReleaseIsLostEndsOnHide)
{
    // At index 0 this press has nowhere to go. Moving the selection to 5 then gives the hold room,
    // and 400 ms covers the 365 ms wait and one fast step, to 4.
    sendKey(QEvent::KeyPress, Qt::Key_Left, false);
    selection.setSelectedIndex(5);
    scheduler.advance(400);
    // Hiding must end the hold by itself, since the release may go to another window. The late
    // release below must not play a second settle.
    window->hide();
    scheduler.advance(1000);
    sendKey(QEvent::KeyRelease, Qt::Key_Left, false);
    EXPECT_EQ(selection.selectedIndex(), 4);
    EXPECT_EQ(sounds.played.count(kSettle), 1);
    EXPECT_FALSE(window->arrowHold().activeKey());
}

TEST_F(RecordShopWindowControllerTest, StepsStopAtTheShelfEndsWithoutSound)
{
    controller.step(-1, false);
    EXPECT_EQ(selection.selectedIndex(), 0);
    selection.setSelectedIndex(9);
    controller.step(1, true);
    EXPECT_EQ(selection.selectedIndex(), 9);
    EXPECT_TRUE(sounds.played.isEmpty());

    // Left past the end by a filter change: the next step pulls it back.
    services.setShelf(3);
    // Index 9 no longer exists on a shelf of three, so the step lands on the last record, 2. The
    // selection changed, so this one does sound.
    controller.step(1, false);
    EXPECT_EQ(selection.selectedIndex(), 2);
    EXPECT_EQ(sounds.played, QStringList{kFlip});

    // Muting affects sound alone: the step still moves from 2 to 1, and neither it nor the rapid
    // stop adds to the one entry already played.
    settings.setEnableFlipSound(false);
    controller.step(-1, false);
    EXPECT_EQ(selection.selectedIndex(), 1);
    controller.handleRapidStop();
    EXPECT_EQ(sounds.played.size(), 1);
}

TEST_F(RecordShopWindowControllerTest, NowPlayingPageStepsAlbumsOnceAndSilently)
{
    selection.setShowingNowPlaying(true);
    selection.setSelectedIndex(4);
    // The index the fake returns for the album it moved to. The selection must follow that answer,
    // 7, and not simply become 4 + 1.
    services.nextResult = 7;
    controller.step(1, false);
    EXPECT_EQ(selection.selectedIndex(), 7);
    controller.step(1, true);    // the repeats of a held key
    controller.step(-1, false);
    // The call carries the index selected at the time, 4 and then 7. The rapid step in between
    // leaves no entry, so holding a key does not race through albums.
    EXPECT_EQ(services.calls.filter(QStringLiteral("play")),
              (QStringList{QStringLiteral("playNext 4"), QStringLiteral("playPrevious 7")}));
    EXPECT_TRUE(sounds.played.isEmpty());
}

TEST_F(RecordShopWindowControllerTest, EmptyShelfDrivesTheDemoPlayer)
{
    services.setShelf(0);
    key(Qt::Key_Right);
    EXPECT_TRUE(wheel(QPoint(500, 400), QPoint(0, -120)));
    key(Qt::Key_Return);
    // mid(1) skips the refresh logged when the fixture showed the window. A negative wheel delta
    // steps backwards, hence the -1.
    EXPECT_EQ(services.calls.mid(1), (QStringList{QStringLiteral("demoStep 1"), QStringLiteral("demoStep -1"),
                                                  QStringLiteral("demoToggle")}));
    EXPECT_EQ(sounds.played, (QStringList{kFlip, kRapidFlip}));
    EXPECT_FALSE(selection.isShowingNowPlaying());
}

TEST_F(RecordShopWindowControllerTest, WheelStepsOverTheStageOnly)
{
    EXPECT_TRUE(wheel(QPoint(500, 400), QPoint(0, 120)));
    EXPECT_EQ(selection.selectedIndex(), 1);
    EXPECT_TRUE(wheel(QPoint(500, 400), QPoint(0, 120)));   // within 0.075 s: consumed
    EXPECT_EQ(selection.selectedIndex(), 1);
    // Gets past the 0.075 s gap, so the two refusals that follow come from the pointer's position
    // and the open genre grid, not from timing.
    scheduler.advance(76);
    wheel(QPoint(500, 40), QPoint(0, 120));                  // the top band scrolls the view
    EXPECT_EQ(selection.selectedIndex(), 1);
    selection.setShowingGenreGrid(true);
    wheel(QPoint(500, 400), QPoint(0, 120));
    EXPECT_EQ(selection.selectedIndex(), 1);
    selection.setShowingGenreGrid(false);
    // No time has passed since the refused events, so this step also shows that they did not start
    // a new gap.
    EXPECT_TRUE(wheel(QPoint(500, 400), QPoint(0, 120)));
    EXPECT_EQ(selection.selectedIndex(), 2);
    EXPECT_EQ(sounds.played, (QStringList{kRapidFlip, kRapidFlip}));
}

TEST_F(RecordShopWindowControllerTest, TouchpadAndFineWheelDeltasAddUpToAStep)
{
    // Four events add up to 8 pixels and must give one step, although their angle total of 64 is
    // only about half a notch.
    for (int i = 0; i < 4; ++i) {   // a touchpad: 2 pixels an event
        EXPECT_TRUE(wheel(QPoint(500, 400), QPoint(0, 16), QPoint(0, 2)));
        scheduler.advance(16);
    }
    EXPECT_EQ(selection.selectedIndex(), 1);
    // Clears the gap left by the touchpad step, so it cannot swallow the step expected from the
    // wheel.
    scheduler.advance(100);
    for (int i = 0; i < 4; ++i) {   // a high-resolution wheel: 1/8 of a notch an event
        wheel(QPoint(500, 400), QPoint(0, 15));
        scheduler.advance(16);
    }
    // Four times 15 is 60, half an ordinary notch, and that is enough for one step.
    EXPECT_EQ(selection.selectedIndex(), 2);
}

TEST_F(RecordShopWindowControllerTest, ADarkDesktopThemeLeavesTheWholeShopLight)
{
    // The palette belongs to the whole application, so it must be put back for later tests. The
    // checks use EXPECT, which does not return early, so a failure still reaches the restore.
    const QPalette original = QApplication::palette();
    QPalette dark;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase, QPalette::ToolTipBase})
        dark.setColor(role, QColor(0x20, 0x20, 0x20));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText,
                      QPalette::ToolTipText})
        dark.setColor(role, QColor(0xee, 0xee, 0xee));
    // Set while the window already exists, so this covers a theme change during the run. Dark
    // backgrounds have a lightness of about 0.13 and light text about 0.93, far outside the limits
    // checked below.
    QApplication::setPalette(dark);

    // The field sets no colours of its own, so the palette it reports shows what a child of the
    // window inherits.
    auto* field = new QLineEdit(QStringLiteral("search"));
    window->setContentView(field);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QPalette seen = field->palette();
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            EXPECT_GT(seen.color(group, role).lightnessF(), 0.8) << int(group) << " " << int(role);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
            EXPECT_LT(seen.color(group, role).lightnessF(), 0.6) << int(group) << " " << int(role);
    }
    QApplication::setPalette(original);
}

TEST_F(RecordShopWindowControllerTest, MinimiseOrCloseShowsTheWidgetOnlyWhilePlayingOnceUsed)
{
    services.playingProviders = {LibraryBackend::localFiles};
    // Something is playing, yet the widget stays away until its used flag is set.
    window->close();   // the widget was never used
    EXPECT_EQ(widgetShows, 0);

    settings.setHasUserEnabledWidget(true);
    controller.show();
    window->close();
    EXPECT_EQ(widgetShows, 1);

    controller.show();
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(widgetShows, 2);
    // The earlier shows have already raised this count, so restoring from minimised is measured as
    // a difference.
    const int hides = widgetHides;
    window->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(widgetHides, hides + 1);

    services.playingProviders.clear();
    controller.show();
    window->close();
    EXPECT_EQ(widgetShows, 2);
}

TEST_F(RecordShopWindowControllerTest, PlayingAnywhereFollowsTheBackend)
{
    settings.setHasUserEnabledWidget(true);
    services.currentBackend = LibraryBackend::netease;
    services.musicPlaying = true;
    // Demo playback does not count as playing, even with musicPlaying true.
    services.source = MusicSource::demo;
    EXPECT_FALSE(controller.isPlayingAnywhere());
    services.source = MusicSource::netease;
    EXPECT_TRUE(controller.isPlayingAnywhere());

    // musicPlaying stays true from above, so the false result in each round shows that these
    // backends go by playingProviders instead.
    for (LibraryBackend backend : {LibraryBackend::localFiles, LibraryBackend::spotify, LibraryBackend::appleMusic}) {
        services.currentBackend = backend;
        services.playingProviders = {};
        EXPECT_FALSE(controller.isPlayingAnywhere());
        services.playingProviders = {backend};
        EXPECT_TRUE(controller.isPlayingAnywhere());
    }
    // The last backend of the loop is still listed as playing; the empty shelf alone turns the
    // answer to false.
    services.setShelf(0);
    EXPECT_FALSE(controller.isPlayingAnywhere());
}

namespace {

// A controller that builds a real shop view, over a shelf of `shelf` records.
class RecordShopWindowControllerViewTest : public ::testing::Test {
protected:
    RecordShopWindowControllerViewTest()
    {
        // Installed before any show, because the controller calls the factory when it needs a
        // view. The controller supplies the actions, which are moved into the view; the counter
        // reveals a second build.
        controller.setViewFactory([this](RecordShopView::Actions actions) {
            ++built;
            return new RecordShopView(viewServices, settings, selection, std::move(actions),
                                      {scheduler, scheduler, monotonic});
        });
    }

    // Controller and view read from separate fakes, so both need the same count or they would
    // disagree about which records exist.
    void setShelf(int shelf)
    {
        services.setShelf(shelf);
        viewServices.setShelf(shelf);
    }

    test::TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::RecordingTelemetry telemetry{*preferences};
    WidgetSettings settings{*preferences, telemetry};
    RecordShopSelectionState selection;
    test::FakeShopServices services;
    test::RecordingFlipSounds sounds;
    test::ManualScheduler scheduler;
    test::FakeShopViewServices viewServices;
    test::FakeMonotonicClock monotonic;
    // Declared after the objects the factory refers to, so it is destroyed before them. Both
    // widget callbacks are empty, and show must cope with that.
    RecordShopWindowController controller{services, settings, selection, sounds, scheduler, scheduler, {}, {}};
    int built = 0;
};

} // namespace

TEST_F(RecordShopWindowControllerViewTest, BuildsItsViewOnceWithActionsThatReachTheController)
{
    setShelf(10);
    controller.show();
    controller.show();
    ASSERT_NE(controller.view(), nullptr);
    EXPECT_EQ(built, 1);
    // QWidget::window() gives the top-level ancestor, so this proves the view sits inside the
    // controller's window.
    EXPECT_EQ(controller.view()->window(), controller.window());
    selection.setSelectedIndex(2);
    controller.view()->actions().onStep(1, false);   // the stage's step goes through the controller
    EXPECT_EQ(selection.selectedIndex(), 3);
}

TEST_F(RecordShopWindowControllerViewTest, PastThePreviewNoKeyOrWheelStepsTheHiddenDemoRecords)
{
    setShelf(0);
    controller.show();
    RecordShopWindow* window = controller.window();
    QApplication::setActiveWindow(window);
    // Advancing 100 ms after the event clears the 0.075 s gap, so an earlier wheel event cannot
    // hide a later one.
    auto wheel = [&] {
        const QPoint at(500, 400);
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &event);
        scheduler.advance(100);
    };

    controller.view()->state().setOnboardingStep(2);   // the guide covers the demo records
    // Drops what showing the window logged, so anything found below came from the keys or the
    // wheel.
    services.calls.clear();
    QTest::keyClick(window, Qt::Key_Right);
    wheel();
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(services.calls.isEmpty()) << services.calls.join(u',').toStdString();
    EXPECT_TRUE(sounds.played.isEmpty());

    // The shelf is still empty, so the same key working again shows that the guide's step was what
    // blocked it.
    controller.view()->state().setOnboardingStep(1);
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(services.calls, QStringList{QStringLiteral("demoStep 1")});
}

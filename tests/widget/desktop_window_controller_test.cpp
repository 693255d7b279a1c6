#include "widget/desktop_window_controller.h"

#include "widget/draggable_hosting_view.h"
#include "widget/notch_island_geometry.h"
#include "widget/notch_island_view.h"
#include "widget/widget_hover_state.h"
#include "widget/widget_placement.h"
#include "widget/widget_window.h"
#include "library/widget_settings.h"
#include "platform/app_notifications.h"
#include "platform/preferences.h"
#include "support/manual_scheduler.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"
#include "widget/notch_island_state.h"
#include "widget/widget_root_view.h"
#include "support/ui/installed_ticker.h"
#include "support/ui/window_fakes.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/compositor_monitor.h"
#include "ui_kit/translucent_window_shaper.h"
#include "widget/compact_theme_view.h"
#include "widget/hud_capsule_view.h"

#include <QApplication>
#include <QBackingStore>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

const QString kToggleCardFlip = QStringLiteral("Spindara.toggleCardFlip");

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class DesktopWindowControllerTest : public ::testing::Test {
protected:
    DesktopWindowControllerTest() { island.updateGeometry(NotchScreenMetrics{}); }
    ~DesktopWindowControllerTest() override
    {
        CompositorMonitor::setOverride(std::nullopt);
        AnimationTicker::setAnimationsEnabled(true);
    }

    DesktopWindowController& build()
    {
        controller = std::make_unique<DesktopWindowController>(music, settings, scheduler, island);
        return *controller;
    }

    WidgetWindow& panel() { return controller->window(); }

    void sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(&panel(), &event);
    }

    // Lets the queued settings hand-over run.
    static void settle() { QCoreApplication::processEvents(); }

    static QRect screenFrame() { return QGuiApplication::primaryScreen()->geometry(); }
    static QRect visibleFrame() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    test::TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::RecordingTelemetry telemetry{*preferences};
    WidgetSettings settings{*preferences, telemetry};
    test::FakeWidgetControls music;
    test::ManualScheduler scheduler;
    NotchIslandState island;
    std::unique_ptr<DesktopWindowController> controller;
};

} // namespace

TEST_F(DesktopWindowControllerTest, BuildsHiddenAndSnapsBottomLeftWithoutAStoredPosition)
{
    build();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(panel().size(), controller->rootView().sizeHint());   // fitted to the album card M
    const QPoint expected = anchoredOrigin(ScreenAnchor::bottomLeft, visibleFrame(), panel().size()).toPoint();
    EXPECT_EQ(panel().pos(), expected);
    EXPECT_EQ(settings.windowX(), expected.x());
    EXPECT_EQ(settings.windowY(), expected.y());
    EXPECT_EQ(controller->appliedLayer(), WidgetLayer::floating);
    EXPECT_TRUE(panel().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel().windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(DesktopWindowControllerTest, StoredPositionIsRestoredOnlyOnAScreen)
{
    settings.setWindowX(100);
    settings.setWindowY(120);
    build();
    EXPECT_EQ(panel().pos(), QPoint(100, 120));

    settings.setWindowX(screenFrame().right() + 500);
    build();
    EXPECT_EQ(panel().pos(), anchoredOrigin(ScreenAnchor::bottomLeft, visibleFrame(), panel().size()).toPoint());
}

TEST_F(DesktopWindowControllerTest, SnapAndMovesStoreTheOrigin)
{
    build();
    controller->snapToAnchor(ScreenAnchor::topRight);
    const QPoint expected = anchoredOrigin(ScreenAnchor::topRight, visibleFrame(), panel().size()).toPoint();
    EXPECT_EQ(panel().pos(), expected);
    EXPECT_EQ(QPoint(settings.windowX(), settings.windowY()), expected);

    controller->showAndFocus();
    panel().move(40, 60);   // a drag ends in a move
    EXPECT_EQ(QPoint(settings.windowX(), settings.windowY()), QPoint(40, 60));
}

TEST_F(DesktopWindowControllerTest, ResizesToTheViewKeepingTheTopLeftCorner)
{
    build();
    controller->showAndFocus();
    panel().move(200, 150);
    settings.setSizeRaw(QStringLiteral("L"));
    settle();
    EXPECT_EQ(panel().geometry(), QRect(200, 150, 322, 412));   // album card L and its 294-wide back
    settings.setSizeRaw(QStringLiteral("S"));
    settle();
    EXPECT_EQ(panel().geometry(), QRect(200, 150, 264, 318));   // the S back (236 x 290) is the larger face
    // Transparent margins let clicks through: only the padded card (194 x 280
    // plus 14 a side, round corners) takes them.
    const QRegion input = panel().inputShape();
    EXPECT_EQ(input.boundingRect(), QRect(21, 3, 222, 312));
    EXPECT_TRUE(input.contains(QPoint(132, 159)));
    EXPECT_FALSE(input.contains(QPoint(22, 6)));
    EXPECT_EQ(panel().windowShape(), std::nullopt);   // with a compositor the window keeps its whole drawing
}

TEST_F(DesktopWindowControllerTest, DesktopLayerSitsBelowAndShowingBringsItBackFloating)
{
    settings.setLayerRaw(text("窗口置底"));
    build();
    EXPECT_EQ(controller->appliedLayer(), WidgetLayer::desktop);
    EXPECT_TRUE(panel().windowFlags().testFlag(Qt::WindowStaysOnBottomHint));

    controller->showAndFocus();
    EXPECT_EQ(settings.layerRaw(), text("窗口置顶"));
    EXPECT_EQ(controller->appliedLayer(), WidgetLayer::floating);
    EXPECT_TRUE(panel().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel().isVisible());

    // A layer change while shown re-applies the flags and keeps the panel up.
    settings.setLayerRaw(text("窗口置底"));
    settle();
    EXPECT_TRUE(panel().windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    EXPECT_TRUE(panel().isVisible());
}

TEST_F(DesktopWindowControllerTest, FKeyAndDoubleClickTurnTheCard)
{
    build();
    controller->showAndFocus();
    QSignalSpy posted(&AppNotifications::shared(), &AppNotifications::posted);
    sendKey(QEvent::KeyPress, Qt::Key_F);
    auto* hosting = panel().findChild<DraggableHostingView*>();
    ASSERT_NE(hosting, nullptr);
    QTest::mouseDClick(hosting, Qt::LeftButton, {}, QPoint(100, 80));
    ASSERT_EQ(posted.count(), 2);
    EXPECT_EQ(posted.at(0).at(0).toString(), kToggleCardFlip);
    EXPECT_EQ(posted.at(1).at(0).toString(), kToggleCardFlip);

    // The root view observes the notification and turns the card.
    EXPECT_FALSE(controller->rootView().isCardFlipped());
    settle();
    EXPECT_FALSE(controller->rootView().isCardFlipped());   // turned twice
    AppNotifications::shared().post(kToggleCardFlip);
    settle();
    EXPECT_TRUE(controller->rootView().isCardFlipped());
}

TEST_F(DesktopWindowControllerTest, APanelMoveStartsOnlyPastTheDragDistance)
{
    build();
    controller->showAndFocus();
    auto* hosting = panel().findChild<DraggableHostingView*>();
    ASSERT_NE(hosting, nullptr);
    const QPoint start = panel().pos();
    const QPoint at(100, 80);
    const auto send = [&](QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, hosting->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(hosting, &event);
    };
    QSignalSpy posted(&AppNotifications::shared(), &AppNotifications::posted);

    // A double click with a pixel of tremble between its clicks still turns the card.
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPoint(1, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(1, 0), Qt::NoButton);
    EXPECT_EQ(panel().pos(), start);
    send(QEvent::MouseButtonDblClick, at + QPoint(1, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(1, 0), Qt::NoButton);
    EXPECT_EQ(panel().pos(), start);
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.at(0).at(0).toString(), kToggleCardFlip);

    // Past the drag distance the panel follows the pointer.
    const QPoint far(QApplication::startDragDistance() + 5, 0);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, at + far, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + far, Qt::NoButton);
    EXPECT_EQ(panel().pos(), start + far);   // offscreen: no window manager takes the move
}

TEST_F(DesktopWindowControllerTest, ArrowKeysStepAndHoldIntoFastFlipping)
{
    build();
    controller->showAndFocus();
    sendKey(QEvent::KeyPress, Qt::Key_Right);
    scheduler.advance(100);
    sendKey(QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(music.calls, QStringList{QStringLiteral("step 1 0 1")});

    music.calls.clear();
    sendKey(QEvent::KeyPress, Qt::Key_Left);
    sendKey(QEvent::KeyRelease, Qt::Key_Left, true);
    sendKey(QEvent::KeyPress, Qt::Key_Left, true);
    scheduler.advance(220);
    sendKey(QEvent::KeyRelease, Qt::Key_Left);
    sendKey(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(music.calls, (QStringList{QStringLiteral("step -1 0 1"), QStringLiteral("beginHoldFlip -1"),
                                        QStringLiteral("endHoldFlip"), QStringLiteral("togglePlayPause")}));

    // A hold whose release never comes ends when the panel goes away.
    music.calls.clear();
    sendKey(QEvent::KeyPress, Qt::Key_Right);
    scheduler.advance(300);
    controller->orderOut();
    sendKey(QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(music.calls, (QStringList{QStringLiteral("step 1 0 1"), QStringLiteral("beginHoldFlip 1"),
                                        QStringLiteral("endHoldFlip")}));
}

TEST_F(DesktopWindowControllerTest, HostingViewReportsHover)
{
    build();
    controller->showAndFocus();
    auto* hosting = panel().findChild<DraggableHostingView*>();
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), panel().mapToGlobal(QPointF(50, 50)));
    QApplication::sendEvent(hosting, &enter);
    EXPECT_TRUE(controller->hoverState().isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hosting, &leave);
    EXPECT_FALSE(controller->hoverState().isHovered());
}

TEST_F(DesktopWindowControllerTest, NotchIslandHangsAtTheTopAndExpandsOnHover)
{
    settings.setLayerRaw(text("窗口置底"));   // ignored by the island style
    settings.setThemeRaw(text("灵动岛"));
    build();
    EXPECT_EQ(controller->appliedLayer(), WidgetLayer::notchIsland);
    const QRect frame = notchPanelFrame(screenFrame());
    EXPECT_EQ(panel().geometry(), frame);
    EXPECT_TRUE(controller->isTrackingPointer());
    EXPECT_TRUE(panel().ignoresMouseEvents());
    auto* hosting = panel().findChild<DraggableHostingView*>();
    EXPECT_FALSE(hosting->isMovable());

    // The pointer is followed by polling; hidden, the island does not react.
    QPointF pointer(frame.center().x(), frame.top());
    controller->setPointerSource([&pointer] { return pointer; });
    scheduler.advance(500);
    EXPECT_FALSE(island.isExpanded());

    panel().show();
    scheduler.advance(DesktopWindowController::kPointerPollMs + NotchHoverTracker::kExpandDelayMs - 1);
    EXPECT_FALSE(island.isExpanded());
    scheduler.advance(1);
    EXPECT_TRUE(island.isExpanded());
    EXPECT_FALSE(panel().ignoresMouseEvents());

    pointer = QPointF(frame.center().x(), frame.bottom() + 50);
    scheduler.advance(DesktopWindowController::kPointerPollMs + NotchHoverTracker::kCollapseDelayMs);
    EXPECT_FALSE(island.isExpanded());
    EXPECT_TRUE(panel().ignoresMouseEvents());

    // Leaving the style stops tracking and leaves the island collapsed.
    controller->expandNotch();
    settings.setThemeRaw(text("专辑卡"));
    settle();
    EXPECT_EQ(controller->appliedLayer(), WidgetLayer::desktop);
    EXPECT_FALSE(controller->isTrackingPointer());
    EXPECT_FALSE(island.isExpanded());
    EXPECT_FALSE(panel().ignoresMouseEvents());
    EXPECT_TRUE(hosting->isMovable());
}

// The input region follows the style, the size and the layer after the
// island (whose collapsed panel takes no clicks at all).
TEST_F(DesktopWindowControllerTest, InputRegionFollowsEveryStyleAfterTheIsland)
{
    settings.setThemeRaw(text("灵动岛"));
    build();
    controller->showAndFocus();
    settle();
    EXPECT_TRUE(panel().inputShape().isEmpty());
    controller->expandNotch();
    EXPECT_EQ(panel().inputShape(), QRegion(panel().rect()));

    struct Step {
        const char* theme;
        const char* size;
        const char* layer;
    };
    for (const Step& step : {Step{"专辑卡", "M", "窗口置顶"}, Step{"专辑卡", "L", "窗口置底"},
                             Step{"怀旧黑胶", "M", "窗口置顶"}, Step{"歌词条", "S", "窗口置顶"}}) {
        SCOPED_TRACE(std::string(step.theme) + " " + step.size + " " + step.layer);
        settings.setThemeRaw(text(step.theme));
        settings.setSizeRaw(text(step.size));
        settings.setLayerRaw(text(step.layer));
        settle();
        settle();
        const QRect card = controller->rootView().frontFace()->geometry();
        const QRegion input = panel().inputShape();
        const QRect bounds = input.boundingRect();
        // The padded card of the face towards the viewer, whole.
        const WidgetRootView& root = controller->rootView();
        EXPECT_EQ(input, root.inputRegion().translated(root.mapTo(&panel(), QPoint(0, 0))));
        EXPECT_TRUE(input.contains(QPoint(card.center().x(), bounds.bottom() - 20)));
        EXPECT_TRUE(input.contains(QPoint(bounds.left() + 20, card.center().y())));
        EXPECT_FALSE(panel().ignoresMouseEvents());
    }

    // The HUD capsule above the strip takes part while it shows.
    music.showHUD(text("波形：极简天蓝波形"));
    const QRect capsule = controller->rootView().hud()->capsuleRect().toAlignedRect();
    EXPECT_TRUE(panel().inputShape().contains(capsule.center()));
}

// On a desktop without a compositor, every transparent pixel would show
// black: the panel is shaped to what it draws, and loses its shape when a
// compositor starts.
TEST_F(DesktopWindowControllerTest, WithoutACompositorThePanelIsShapedToWhatItDraws)
{
    AnimationTicker::setAnimationsEnabled(false);
    CompositorMonitor::setOverride(false);
    settings.setThemeRaw(text("歌词条"));
    settings.setEnableAmbientGlow(true);
    build();
    controller->showAndFocus();
    settle();
    const QRect strip = controller->rootView().frontFace()->geometry();
    QRegion shape = panel().windowShape().value_or(QRegion());
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_TRUE(shape.contains(QPoint(panel().width() / 2, panel().height() / 2)));
    EXPECT_FALSE(shape.contains(QPoint(2, 2)));
    EXPECT_FALSE(shape.contains(QPoint(panel().width() / 2, 4)));   // the band above the strip
    EXPECT_LT(shape.boundingRect().height(), strip.height());
    // The cover's glow beneath the strip cannot blend: the shape is the
    // strip's body alone.
    auto* compact = qobject_cast<CompactThemeView*>(controller->rootView().frontFace());
    ASSERT_NE(compact, nullptr);
    const QRect body = compact->stripRect().translated(compact->mapTo(&panel(), QPoint(0, 0))).toAlignedRect();
    EXPECT_EQ(shape.subtracted(QRegion(body)), QRegion());

    music.showHUD(text("正在播放：Song"));
    const QRect capsule = controller->rootView().hud()->capsuleRect().toAlignedRect();
    EXPECT_TRUE(panel().windowShape().value_or(QRegion()).contains(capsule.center()));

    // The island: its pill only.
    settings.setThemeRaw(text("灵动岛"));
    settle();
    settle();
    shape = panel().windowShape().value_or(QRegion());
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_TRUE(shape.contains(QPoint(panel().width() / 2, 4)));
    EXPECT_FALSE(shape.contains(QPoint(panel().width() / 2, 120)));
    EXPECT_FALSE(shape.contains(QPoint(2, 2)));

    CompositorMonitor::setOverride(true);
    EXPECT_EQ(panel().windowShape(), std::nullopt);
}

// After a relaunch the panel has its style's fitted size, wherever it
// stood.
TEST_F(DesktopWindowControllerTest, ThePanelIsFittedBeforeItIsPlaced)
{
    settings.setThemeRaw(text("歌词条"));
    settings.setWindowX(100);
    settings.setWindowY(120);
    build();
    EXPECT_EQ(panel().geometry(), QRect(100, 120, 344, 248));
    controller->showAndFocus();
    EXPECT_EQ(panel().size(), QSize(344, 248));

    settings.setWindowX(-1);
    build();
    EXPECT_EQ(panel().size(), QSize(344, 248));
    EXPECT_EQ(panel().pos(), anchoredOrigin(ScreenAnchor::bottomLeft, visibleFrame(), QSize(344, 248)).toPoint());
}

TEST_F(DesktopWindowControllerTest, LateExpandAfterLeavingTheIslandStyleDoesNothing)
{
    build();
    controller->expandNotch();
    EXPECT_FALSE(island.isExpanded());
}

// The island chosen while the strip shows: the panel takes the island's
// frame and the collapsed equalizer ends the island, after its line.
TEST_F(DesktopWindowControllerTest, IslandChosenOverTheStripEndsWithItsEqualizer)
{
    settings.setThemeRaw(text("歌词条"));
    build();
    controller->showAndFocus();
    settle();
    settings.setThemeRaw(text("灵动岛"));
    settle();
    settle();
    ASSERT_EQ(panel().geometry(), notchPanelFrame(screenFrame()));
    auto* view = panel().findChild<NotchIslandView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), panel().size());
    const QRectF pill = view->islandRect();
    EXPECT_NEAR(view->collapsedBars()->geometry().center().x(), pill.right() - 14 - 11, 1.5);
}

// The island chosen before a launch: the panel hangs from the top centre at
// every show, and the card's stored place (or its default anchor) is left as
// it was for when the card comes back.
TEST_F(DesktopWindowControllerTest, TheIslandHangsAtTheTopCentreAndLeavesTheCardsPlaceAlone)
{
    struct Case {
        int storedX, storedY;
    };
    for (const Case c : {Case{100, 120}, Case{-1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.storedX << "," << c.storedY);
        settings.setThemeRaw(text("灵动岛"));
        settings.setWindowX(c.storedX);
        settings.setWindowY(c.storedY);
        build();
        controller->showAndFocus();
        settle();
        const QRect island = notchPanelFrame(screenFrame());
        EXPECT_EQ(panel().geometry(), island);
        EXPECT_EQ(QPoint(settings.windowX(), settings.windowY()), QPoint(c.storedX, c.storedY));

        // Hidden and shown again, it is still there.
        controller->orderOut();
        panel().move(30, 40);
        controller->showAndFocus();
        settle();
        EXPECT_EQ(panel().geometry(), island);
        EXPECT_EQ(QPoint(settings.windowX(), settings.windowY()), QPoint(c.storedX, c.storedY));

        // The card comes back where it was, or at its default anchor.
        settings.setThemeRaw(text("专辑卡"));
        settle();
        settle();
        const QPoint card = c.storedX < 0
            ? anchoredOrigin(ScreenAnchor::bottomLeft, visibleFrame(), panel().size()).toPoint()
            : QPoint(c.storedX, c.storedY);
        EXPECT_EQ(panel().pos(), card);
        EXPECT_EQ(QPoint(settings.windowX(), settings.windowY()), card);

        // An anchor chosen while the island shows is the card's, for its size.
        const QSize cardSize = panel().size();
        settings.setThemeRaw(text("灵动岛"));
        settle();
        controller->snapToAnchor(ScreenAnchor::topRight);
        EXPECT_EQ(panel().geometry(), island);
        settings.setThemeRaw(text("专辑卡"));
        settle();
        EXPECT_EQ(panel().geometry(),
                  QRect(anchoredOrigin(ScreenAnchor::topRight, visibleFrame(), cardSize).toPoint(), cardSize));
    }
}

// After every change of size and at every restore the whole panel lies on
// the screen: its top-left corner stays where the panel fits, and the panel
// is pulled in where it does not.
TEST_F(DesktopWindowControllerTest, EveryFitAndRestoreKeepsTheWholePanelOnTheScreen)
{
    const QRect visible = visibleFrame();
    // The strip at its default anchor grows into the album card.
    settings.setThemeRaw(text("歌词条"));
    build();
    controller->showAndFocus();
    settle();
    const int left = panel().x();
    settings.setThemeRaw(text("专辑卡"));
    settings.setSizeRaw(text("L"));
    settle();
    settle();
    EXPECT_EQ(panel().size(), QSize(322, 412));
    EXPECT_TRUE(visible.contains(panel().geometry())) << panel().geometry().bottom() << " " << visible.bottom();
    EXPECT_EQ(panel().x(), left);
    EXPECT_EQ(panel().geometry().bottom(), visible.bottom());
    EXPECT_EQ(QPoint(settings.windowX(), settings.windowY()), panel().pos());

    // A relaunch over a stored place that leaves part of the panel off the
    // screen, to the right and below.
    settings.setWindowX(visible.right() - 100);
    settings.setWindowY(visible.bottom() - 50);
    build();
    EXPECT_EQ(panel().geometry(), QRect(visible.right() + 1 - 322, visible.bottom() + 1 - 412, 322, 412));
    // One that fits keeps its place.
    settings.setWindowX(40);
    settings.setWindowY(30);
    build();
    EXPECT_EQ(panel().pos(), QPoint(40, 30));
}

namespace {

// Pixels inside the panel's shape that the frame leaves (nearly)
// transparent: without a compositor X shows them black.
int blackPixels(WidgetWindow& panel)
{
    const QImage frame = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (const QRect& rect : panel.windowShape().value_or(QRegion())) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            count += int(std::count_if(row + rect.left(), row + rect.right() + 1, [](QRgb pixel) {
                return qAlpha(pixel) < TranslucentWindowShaper::kOpaqueAlpha;
            }));
        }
    }
    return count;
}

} // namespace

// Without a compositor, no frame of the card's animations (the turn in each
// style, the record drawn in for fast flipping, the HUD coming and going)
// shows black: the shape is taken again at each frame, and the turning face
// is drawn whole, not darkened.
TEST_F(DesktopWindowControllerTest, WithoutACompositorNoFrameOfAnAnimationShowsBlack)
{
    test::ManualScheduler frames;
    test::InstalledTicker ticker(frames, frames);
    CompositorMonitor::setOverride(false);
    music.playing = true;
    // Runs the running animations to their end; the most black pixels of a frame.
    const auto worstFrame = [&] {
        int worst = 0;
        for (int i = 0; i < 200 && AnimationTicker::shared().isRunning(); ++i) {
            frames.advance(AnimationTicker::kFrameIntervalMs);
            worst = std::max(worst, blackPixels(panel()));
        }
        return worst;
    };
    for (const char* theme : {"专辑卡", "怀旧黑胶", "歌词条"}) {
        SCOPED_TRACE(theme);
        settings.setThemeRaw(text(theme));
        build();
        controller->showAndFocus();
        settle();
        worstFrame();
        ASSERT_FALSE(AnimationTicker::shared().isRunning());
        const QPoint centre = panel().rect().center();
        const int restAlpha = qAlpha(panel().grab().toImage().pixel(centre));

        controller->rootView().flipCard();
        for (int i = 0; i < 3; ++i)
            frames.advance(AnimationTicker::kFrameIntervalMs);
        ASSERT_GT(controller->rootView().flipProgress(), 0.05);
        ASSERT_LT(controller->rootView().flipProgress(), 0.45);
        EXPECT_GE(qAlpha(panel().grab().toImage().pixel(centre)), restAlpha - 2);   // not faded to dark
        EXPECT_EQ(worstFrame(), 0) << "turning to the back";
        controller->rootView().flipCard();
        EXPECT_EQ(worstFrame(), 0) << "turning to the front";

        music.rapid = true;   // the record is drawn in
        Q_EMIT music.rapidFlippingChanged();
        EXPECT_EQ(worstFrame(), 0) << "fast flipping";
        music.rapid = false;
        Q_EMIT music.rapidFlippingChanged();
        EXPECT_EQ(worstFrame(), 0) << "fast flipping ended";

        music.showHUD(text("正在播放：Song"));
        EXPECT_EQ(worstFrame(), 0) << "HUD coming";
        music.showHUD(QString());
        EXPECT_EQ(worstFrame(), 0) << "HUD going";
    }
}

namespace {

// What the window system shows of the panel: its backing store.
QImage frameOnScreen(WidgetWindow& panel)
{
    QBackingStore* store = panel.backingStore();
    if (!store || !store->paintDevice() || store->paintDevice()->devType() != QInternal::Image)
        return {};
    return static_cast<QImage*>(store->paintDevice())->convertToFormat(QImage::Format_RGB32);
}

// Pixels inside the panel's shape where the screen does not show the
// panel's current frame as X shows it without a compositor (its
// premultiplied colours, over black).
int stalePixels(WidgetWindow& panel)
{
    const QImage screen = frameOnScreen(panel);
    const QImage frame = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (screen.size() != frame.size())
        return -1;
    int count = 0;
    for (const QRect& rect : panel.windowShape().value_or(QRegion())) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* shown = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            const auto* drawn = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const int off = std::max({std::abs(qRed(shown[x]) - qRed(drawn[x])),
                                          std::abs(qGreen(shown[x]) - qGreen(drawn[x])),
                                          std::abs(qBlue(shown[x]) - qBlue(drawn[x]))});
                count += off > 6 ? 1 : 0;
            }
        }
    }
    return count;
}

} // namespace

// Without a compositor the window system takes a new shape at once: the
// frame it was taken from must be on screen with it, or the old frame shows
// through the new outline (a cut card, a stale edge, a light rectangle where
// the desktop should be). On a window without an alpha channel nothing
// clears the old frame either: what is drawn half-transparent lands on it.
// In every frame of a turn and at rest, what the shape lets through is the
// frame it was taken from.
TEST_F(DesktopWindowControllerTest, WithoutACompositorTheShapeShowsOnlyTheFrameItWasTakenFrom)
{
    test::ManualScheduler frames;
    test::InstalledTicker ticker(frames, frames);
    CompositorMonitor::setOverride(false);
    music.playing = true;
    // The screen and a fresh rendering may round a projected edge pixel apart.
    constexpr int kRenderingNoise = 16;
    const auto runAnimations = [&] {
        int frameCount = 0;
        int staleFrames = 0;
        int worst = 0;
        for (int i = 0; i < 200 && AnimationTicker::shared().isRunning(); ++i) {
            frames.advance(AnimationTicker::kFrameIntervalMs);
            ++frameCount;
            const int stale = stalePixels(panel());
            staleFrames += stale > kRenderingNoise ? 1 : 0;
            worst = std::max(worst, stale);
        }
        EXPECT_GT(frameCount, 10);
        EXPECT_EQ(staleFrames, 0) << "of " << frameCount << " frames, at worst " << worst << " pixels";
    };
    for (const char* theme : {"专辑卡", "怀旧黑胶", "歌词条"}) {
        SCOPED_TRACE(theme);
        settings.setThemeRaw(text(theme));
        build();
        controller->showAndFocus();
        for (int i = 0; i < 200 && AnimationTicker::shared().isRunning(); ++i)
            frames.advance(AnimationTicker::kFrameIntervalMs);
        settle();
        ASSERT_FALSE(frameOnScreen(panel()).isNull());
        EXPECT_LE(stalePixels(panel()), kRenderingNoise) << "at rest";

        controller->rootView().flipCard();
        runAnimations();
        controller->rootView().flipCard();
        runAnimations();
        settle();
        EXPECT_LE(stalePixels(panel()), kRenderingNoise) << "back at rest";
    }
}

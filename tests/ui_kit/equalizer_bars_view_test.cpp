/*
 * Checks a three-bar equalizer view from two sides: its static functions for bar heights,
 * rectangles and gradient stops are called directly, and live views are driven through phase
 * steps, taps and painting. Timers run on a manual scheduler, so time moves only when a test
 * advances it, and the pending count shows whether a timer is left. The phase decides the bar
 * heights, and these decide what the pixel probes find.
 */
#include "ui_kit/equalizer_bars_view.h"

#include "ui_kit/animation_ticker.h"

#include "support/manual_scheduler.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvane {
namespace {

TEST(EqualizerBarsViewTest, BarHeightsAndRects)
{
    const auto paused = EqualizerBarsView::barHeights(7.0, false);
    for (double h : paused)
        EXPECT_DOUBLE_EQ(h, 3.5);
    const auto playing = EqualizerBarsView::barHeights(0.0, true);
    // At phase 0 the first bar is midway between the limits: (3.5 + 15) / 2 = 9.25. The others
    // stand elsewhere, so the bars do not move in step.
    EXPECT_DOUBLE_EQ(playing[0], 9.25);
    EXPECT_NEAR(playing[1], 14.21, 0.01);
    EXPECT_NEAR(playing[2], 3.98, 0.01);
    const auto rects = EqualizerBarsView::barRects(0.0, false);
    // Bars 3 wide with gaps of 2.5 start 5.5 apart and take up 14 in all.
    const double xs[] = {0.0, 5.5, 11.0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(rects[size_t(k)].left(), xs[k]);
        EXPECT_DOUBLE_EQ(rects[size_t(k)].width(), 3.0);
        EXPECT_DOUBLE_EQ(rects[size_t(k)].bottom(), 15.0);   // standing on the bottom edge
        EXPECT_DOUBLE_EQ(rects[size_t(k)].height(), 3.5);
    }
    for (double p = 0; p < 20; p += 0.3)
        for (double h : EqualizerBarsView::barHeights(p, true))
            ASSERT_TRUE(h >= 3.5 && h <= 15.0);
}

TEST(EqualizerBarsViewTest, PhaseAdvancesOnlyWhilePlayingAndTheTimerRunsWhileShown)
{
    test::ManualScheduler scheduler;
    EqualizerBarsView view(true, EqualizerStyle::classicMP3, {}, scheduler);
    EXPECT_EQ(view.size(), QSize(26, 23));
    for (int i = 0; i < 12; ++i)
        view.advancePhase();
    EXPECT_NEAR(view.phase(), 5.28, 1e-9);   // a second's movement
    view.setPlaying(false);
    view.advancePhase();
    EXPECT_NEAR(view.phase(), 5.28, 1e-9);

    view.setPlaying(true);
    view.show();
    scheduler.advance(1000);   // a second: 12 steps of 1/12 s
    EXPECT_NEAR(view.phase(), 5.28 + 12 * 0.44, 1e-9);
    // Paused while shown: no timer wakes the bars up.
    view.setPlaying(false);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    view.setPlaying(true);
    // Resuming starts a fresh wait, so one full tick adds one step to the earlier twelve.
    scheduler.advance(EqualizerBarsView::kTickMs);
    EXPECT_NEAR(view.phase(), 5.28 + 13 * 0.44, 1e-9);
    // The view is still playing here; hiding it must be enough to cancel the timer.
    view.hide();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    view.setPaintScale(0.62);
    EXPECT_EQ(view.size(), QSize(26, 23));   // paint scale leaves the layout alone
}

TEST(EqualizerBarsViewTest, TapRunsTheActionWithABriefPress)
{
    // The switch is static and outlives this test, so the last line turns it back on.
    AnimationTicker::setAnimationsEnabled(false);
    test::ManualScheduler scheduler;
    int taps = 0;
    EqualizerBarsView view(true, EqualizerStyle::monochrome, [&] { ++taps; }, scheduler);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(13, 11), QPointF(13, 11), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(13, 11), QPointF(13, 11), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QApplication::sendEvent(&view, &release);
    EXPECT_EQ(taps, 1);
    // The action has already run on release, while the pressed look lasts until kReleaseMs has
    // passed.
    EXPECT_TRUE(view.isPressed());
    scheduler.advance(EqualizerBarsView::kReleaseMs);
    EXPECT_FALSE(view.isPressed());

    // With an empty action a tap neither presses the view nor schedules a release. Neither view is
    // shown, so no bar timer adds to the count.
    EqualizerBarsView silent(true, EqualizerStyle::monochrome, {}, scheduler);
    silent.handleTap();
    EXPECT_FALSE(silent.isPressed());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    AnimationTicker::setAnimationsEnabled(true);
}

TEST(EqualizerBarsViewTest, ClassicPaintRunsGreenToRedUpTheArea)
{
    const QGradientStops classic = EqualizerBarsView::gradientStops(EqualizerStyle::classicMP3);
    ASSERT_EQ(classic.size(), 4);
    EXPECT_EQ(classic[2].first, 0.68);
    EXPECT_EQ(classic[2].second, QColor(0xFA, 0xCC, 0x15));
    for (const auto& stop : EqualizerBarsView::gradientStops(EqualizerStyle::monochrome))
        EXPECT_EQ(stop.second, QColor(0x0E, 0xA5, 0xE9));

    // Pixel probes of a playing view at phase 0: bar 2 (about 14.2 high) is
    // green at its foot and red at its top; paused bars are faint green.
    test::ManualScheduler scheduler;
    EqualizerBarsView view(true, EqualizerStyle::classicMP3, {}, scheduler);
    QImage image(26, 23, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view.render(&image);
    // The bars' area starts at (6, 4) in the view. Bar 2 covers x 11.5 to 14.5 and y 4.79 to 19,
    // so pixels (12, 18) and (13, 5) lie wholly inside it.
    const QColor foot = image.pixelColor(6 + 5 + 1, 4 + 14);
    const QColor top = image.pixelColor(6 + 7, 4 + 1);
    EXPECT_GT(foot.green(), 150);
    EXPECT_LT(foot.red(), 100);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.green(), 130);
    view.setPlaying(false);
    image.fill(Qt::white);
    view.render(&image);
    // A paused bar covers y 15.5 to 19, so row 17 is inside. White showing through at 55 % alone
    // gives red about 140, hence the bound of 100.
    const QColor paused = image.pixelColor(6 + 1, 4 + 13);
    EXPECT_GT(paused.green(), paused.red());
    EXPECT_GT(paused.red(), 100);   // 45 % over white
}

} // namespace
} // namespace halvane

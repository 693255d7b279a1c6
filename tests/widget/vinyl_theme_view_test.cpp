/*
 * Checks when VinylThemeView keeps its spin timer pending. The test changes the fake services,
 * emits the matching signal and compares the manual scheduler's pending count with an earlier one,
 * so no real time passes.
 */
#include "widget/vinyl_theme_view.h"
#include "widget/vinyl_metrics.h"
#include "widget/widget_hover_state.h"
#include "widget_test_fixture.h"

#include "support/manual_scheduler.h"

using namespace halvane;

namespace {

class VinylThemeViewTest : public test::WidgetFixture {
protected:
    WidgetHoverState hover;
    test::ManualScheduler scheduler;
};

} // namespace

// The record turns only while it is shown and playing: paused, or during a
// fast flip, no timer wakes the widget.
TEST_F(VinylThemeViewTest, SpinTimerRunsOnlyWhileShownAndPlaying)
{
    VinylThemeView view(services, settings, hover, {}, scheduler);
    view.resize(400, 300);
    // Taken before show(), so the next check proves that showing a paused record adds no timer.
    const int idle = scheduler.pendingCount();
    view.show();
    EXPECT_EQ(scheduler.pendingCount(), idle);

    services.playing = true;
    Q_EMIT services.nowPlayingChanged();
    scheduler.advance(VinylMetrics::kSpinIntervalMs);
    EXPECT_GT(view.angle(), 0);
    // Counted after a full interval has fired, so it includes the timer still pending for the next
    // turn.
    const int spinning = scheduler.pendingCount();

    services.rapid = true;
    Q_EMIT services.rapidFlippingChanged();
    EXPECT_EQ(scheduler.pendingCount(), spinning - 1);
    services.rapid = false;
    Q_EMIT services.rapidFlippingChanged();
    EXPECT_EQ(scheduler.pendingCount(), spinning);

    services.playing = false;
    Q_EMIT services.nowPlayingChanged();
    EXPECT_EQ(scheduler.pendingCount(), spinning - 1);

    services.playing = true;
    Q_EMIT services.nowPlayingChanged();
    // Playback is on again here, so hiding alone must account for the missing timer.
    view.hide();
    EXPECT_EQ(scheduler.pendingCount(), spinning - 1);
}

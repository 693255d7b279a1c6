/*
 * Checks how a held arrow turns into steps: one plain step on press, then rapid steps after a
 * delay until release or cancel. Time comes from a manual scheduler, so advance() stands in for
 * real waiting. The callbacks record into `steps` and `rapidStops`, which the tests then read.
 */
#include "shop/stage_arrow_hold.h"

#include "support/manual_scheduler.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

struct ArrowHoldTest : ::testing::Test {
    test::ManualScheduler scheduler;
    QList<std::pair<int, bool>> steps;
    int rapidStops = 0;
    // Declared after the scheduler and the two records its callbacks write to, so those exist
    // before it and outlive it.
    StageArrowHold hold{scheduler, -1,
                        {.onStep = [this](int d, bool rapid) { steps.append({d, rapid}); },
                         .onRapidStop = [this] { ++rapidStops; }}};

    int rapidSteps() const
    {
        return int(std::count_if(steps.cbegin(), steps.cend(), [](const auto& s) { return s.second; }));
    }
};

TEST_F(ArrowHoldTest, ClicksAndShortHoldsStepOnce)
{
    // 239 is one millisecond short of the 0.24 s hold delay.
    for (int heldMs : {0, 200, 239}) {
        steps.clear();
        hold.press();
        scheduler.advance(heldMs);
        hold.press();   // the drag's later changes send nothing
        hold.release();
        scheduler.advance(1000);
        EXPECT_EQ(steps, (QList<std::pair<int, bool>>{{-1, false}})) << heldMs;
        EXPECT_EQ(rapidStops, 0);
    }
}

TEST_F(ArrowHoldTest, OneSecondHoldFlipsFiveTimesThenStops)
{
    hold.press();
    scheduler.advance(384);
    EXPECT_EQ(rapidSteps(), 0);
    scheduler.advance(1);   // 0.24 s + 0.145 s
    EXPECT_EQ(rapidSteps(), 1);
    // Rapid steps fall at 385, 530, 675, 820 and 965 ms, 145 ms apart; the next would be at 1110.
    // With the step on press that makes six.
    scheduler.advance(1000 - 385);
    hold.release();
    EXPECT_EQ(steps.size(), 6);
    EXPECT_EQ(rapidSteps(), 5);
    EXPECT_EQ(rapidStops, 1);
    scheduler.advance(2000);
    EXPECT_EQ(steps.size(), 6);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(ArrowHoldTest, LostReleaseIsEndedByCancel)
{
    hold.press();
    scheduler.advance(600);
    const int before = int(steps.size());
    hold.cancel();   // hidden mid-hold: no release will come
    EXPECT_EQ(rapidStops, 1);
    scheduler.advance(3000);
    EXPECT_EQ(steps.size(), before);
    // The next press starts afresh.
    hold.press();
    EXPECT_EQ(steps.size(), before + 1);
}

TEST_F(ArrowHoldTest, DisabledArrowIgnoresPressesButStillReleases)
{
    hold.setDisabled(true);
    hold.press();
    scheduler.advance(1000);
    hold.release();
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(rapidStops, 0);

    // Reaching the end mid-hold does not stop the flip; the release does.
    hold.setDisabled(false);
    hold.press();
    scheduler.advance(500);
    // By 500 ms only the rapid step at 385 has run, so more than two at the end proves that steps
    // went on after disabling.
    hold.setDisabled(true);
    scheduler.advance(500);
    EXPECT_GT(rapidSteps(), 2);
    hold.release();
    EXPECT_EQ(rapidStops, 1);
}

} // namespace

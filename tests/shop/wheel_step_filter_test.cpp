/*
 * Checks how the wheel filter turns a stream of scroll deltas into single steps. Each test feeds
 * deltas to a fresh filter and moves a manual clock between them; the answer is a step, a consumed
 * event or one passed on to the view. The filter remembers its running sum and the time of its
 * last step between calls, so the order of the calls and the clock advances is part of each case.
 */
#include "shop/wheel_step_filter.h"

#include "support/manual_scheduler.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

using Outcome = WheelStepFilter::Outcome;

class WheelStepFilterTest : public ::testing::Test {
protected:
    // The clock has to be declared before the filter, because members are built in order and the
    // filter is constructed from it.
    test::ManualScheduler clock;
    WheelStepFilter filter{clock};
};

} // namespace

TEST_F(WheelStepFilterTest, OneStepPerBurstAboveTheThreshold)
{
    auto first = filter.filter({0, 15}, 300, false);
    EXPECT_EQ(first.outcome, Outcome::stepped);
    EXPECT_EQ(first.step, 1);
    clock.advance(75);   // not more than 0.075 s
    EXPECT_EQ(filter.filter({0, 15}, 300, false).outcome, Outcome::consumed);
    // Now 76 ms have passed since the step, so the gap is over and the next delta may step again,
    // here in the other direction.
    clock.advance(1);
    auto back = filter.filter({0, -15}, 300, false);
    EXPECT_EQ(back.outcome, Outcome::stepped);
    EXPECT_EQ(back.step, -1);
}

TEST_F(WheelStepFilterTest, SmallDeltasAddUpToOneStep)
{
    // A touchpad's 2-point deltas step once their sum passes 6 points.
    EXPECT_EQ(filter.filter({0, 2}, 300, false).outcome, Outcome::consumed);
    clock.advance(10);
    EXPECT_EQ(filter.filter({0, 2}, 300, false).outcome, Outcome::consumed);
    clock.advance(10);
    EXPECT_EQ(filter.filter({0, 2}, 300, false).outcome, Outcome::consumed);   // exactly 6: not more
    clock.advance(10);
    const auto step = filter.filter({0, 0.5}, 300, false);
    EXPECT_EQ(step.outcome, Outcome::stepped);
    EXPECT_EQ(step.step, 1);

    // The rest of the burst inside the gap does not carry into the next step.
    clock.advance(50);
    // At 50 ms these 5 points fall inside the 75 ms gap and are dropped. At 80 ms the sum starts
    // from 0, so the next 5 are not enough, and 5 + 2 = 7 steps. Had the first 5 been kept, the
    // second call would have reached 10 and stepped.
    EXPECT_EQ(filter.filter({0, 5}, 300, false).outcome, Outcome::consumed);
    clock.advance(30);
    EXPECT_EQ(filter.filter({0, 5}, 300, false).outcome, Outcome::consumed);
    clock.advance(10);
    EXPECT_EQ(filter.filter({0, 2}, 300, false).outcome, Outcome::stepped);
}

TEST_F(WheelStepFilterTest, ATurnOrAPauseStartsTheSumOver)
{
    EXPECT_EQ(filter.filter({0, 5}, 300, false).outcome, Outcome::consumed);
    clock.advance(10);
    EXPECT_EQ(filter.filter({0, -5}, 300, false).outcome, Outcome::consumed);   // turned: -5, not 0
    clock.advance(10);
    // -5 and -2 make -7, which passes 6 points downwards.
    const auto back = filter.filter({0, -2}, 300, false);
    EXPECT_EQ(back.outcome, Outcome::stepped);
    EXPECT_EQ(back.step, -1);

    // This leaves the step gap behind, so the deltas below are consumed because of their sum and
    // not because of the gap.
    clock.advance(100);
    EXPECT_EQ(filter.filter({0, 5}, 300, false).outcome, Outcome::consumed);
    clock.advance(WheelStepFilter::kAccumulationResetMs + 1);
    EXPECT_EQ(filter.filter({0, 5}, 300, false).outcome, Outcome::consumed);   // the first 5 was forgotten
}

TEST_F(WheelStepFilterTest, HorizontalSwipeStepsTheOtherWay)
{
    // The larger axis decides, so 20 beats 5. A positive x steps by -1, where a positive y steps
    // by +1.
    const auto decision = filter.filter({20, 5}, 300, false);
    EXPECT_EQ(decision.outcome, Outcome::stepped);
    EXPECT_EQ(decision.step, -1);
}

TEST_F(WheelStepFilterTest, TopBandAndScrollingPagesPassToTheView)
{
    EXPECT_EQ(filter.filter({0, 30}, 71.9, false).outcome, Outcome::passToView);
    EXPECT_EQ(filter.filter({0, 30}, 300, true).outcome, Outcome::passToView);
    // The band ends just below 72. The clock has not moved since the two passed events, so this
    // step also shows that they opened no gap.
    EXPECT_EQ(filter.filter({0, 30}, 72, false).outcome, Outcome::stepped);
}

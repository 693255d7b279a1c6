#include "shop/wheel_step_filter.h"

#include "support/manual_scheduler.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

using Outcome = WheelStepFilter::Outcome;

class WheelStepFilterTest : public ::testing::Test {
protected:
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
    clock.advance(1);
    auto back = filter.filter({0, -15}, 300, false);
    EXPECT_EQ(back.outcome, Outcome::stepped);
    EXPECT_EQ(back.step, -1);
}

TEST_F(WheelStepFilterTest, SmallDeltasAreConsumedWithoutEffect)
{
    EXPECT_EQ(filter.filter({0, 6}, 300, false).outcome, Outcome::consumed);
    EXPECT_EQ(filter.filter({-6, 2}, 300, false).outcome, Outcome::consumed);
    // A small delta does not start the gap either.
    EXPECT_EQ(filter.filter({0, 6.5}, 300, false).outcome, Outcome::stepped);
}

TEST_F(WheelStepFilterTest, HorizontalSwipeStepsTheOtherWay)
{
    const auto decision = filter.filter({20, 5}, 300, false);
    EXPECT_EQ(decision.outcome, Outcome::stepped);
    EXPECT_EQ(decision.step, -1);
}

TEST_F(WheelStepFilterTest, TopBandAndScrollingPagesPassToTheView)
{
    EXPECT_EQ(filter.filter({0, 30}, 71.9, false).outcome, Outcome::passToView);
    EXPECT_EQ(filter.filter({0, 30}, 300, true).outcome, Outcome::passToView);
    EXPECT_EQ(filter.filter({0, 30}, 72, false).outcome, Outcome::stepped);
}

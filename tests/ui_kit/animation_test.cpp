#include "ui_kit/animated_value.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/ease_curve.h"
#include "ui_kit/spring.h"

#include "support/manual_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace halvane {
namespace {

// Runs a spring frame by frame; returns the highest position reached.
double runSpring(Spring& spring, double seconds, double dt = 1.0 / 60.0)
{
    double highest = spring.position();
    for (double t = 0.0; t < seconds; t += dt) {
        spring.advance(dt);
        highest = std::max(highest, spring.position());
    }
    return highest;
}

TEST(SpringTest, SettlesOnTargetAndOvershootsOnlyWhenUnderDamped)
{
    struct Case {
        double response;
        double damping;
        bool overshoots;
    };
    for (const Case& c : {Case{0.5, 0.78, true}, Case{0.34, 0.86, true}, Case{0.4, 1.0, false},
                          Case{0.4, 1.6, false}}) {
        SCOPED_TRACE(testing::Message() << c.response << "/" << c.damping);
        Spring spring({c.response, c.damping}, 0.0);
        spring.setTarget(1.0);
        const double highest = runSpring(spring, 4.0);
        EXPECT_TRUE(spring.isSettled());
        EXPECT_DOUBLE_EQ(spring.position(), 1.0);
        if (c.overshoots)
            EXPECT_GT(highest, 1.005);
        else
            EXPECT_LE(highest, 1.0 + 1e-9);
    }
}

TEST(SpringTest, ResponseSetsTheUndampedPeriod)
{
    // With almost no damping the spring returns to its start after one
    // response period.
    Spring spring({0.5, 0.0001}, 0.0);
    spring.setTarget(1.0);
    runSpring(spring, 0.5, 0.001);
    EXPECT_NEAR(spring.position(), 0.0, 0.01);
}

TEST(SpringTest, RetargetKeepsPositionAndVelocity)
{
    Spring spring({0.5, 0.78}, 0.0);
    spring.setTarget(10.0);
    runSpring(spring, 0.1);
    const double position = spring.position();
    const double velocity = spring.velocity();
    ASSERT_GT(velocity, 0.0);
    spring.setTarget(-10.0);
    EXPECT_DOUBLE_EQ(spring.position(), position);
    EXPECT_DOUBLE_EQ(spring.velocity(), velocity);
    // The next small step moves on in the old direction: no jump, no stop.
    spring.advance(0.001);
    EXPECT_GT(spring.position(), position);
    EXPECT_NEAR(spring.position(), position + velocity * 0.001, 0.01);
    runSpring(spring, 5.0);
    EXPECT_DOUBLE_EQ(spring.position(), -10.0);
}

TEST(EaseCurveTest, CurvesDelaysAndEnds)
{
    const EaseCurve out = EaseCurve::easeOut(0.12);
    EXPECT_DOUBLE_EQ(out.valueAt(1.0, 0.9, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(out.valueAt(1.0, 0.9, 0.12), 0.9);
    // Ease-out is ahead of linear at the midpoint, ease-in behind, ease-in-out even.
    EXPECT_GT(EaseCurve::easeOut(1).progress(0.5), 0.6);
    EXPECT_LT(EaseCurve::easeIn(1).progress(0.5), 0.4);
    EXPECT_NEAR(EaseCurve::easeInOut(1).progress(0.5), 0.5, 1e-6);
    const EaseCurve delayed = EaseCurve::easeInOut(0.3, 0.2);
    EXPECT_DOUBLE_EQ(delayed.valueAt(0.0, 1.0, 0.19), 0.0);
    EXPECT_FALSE(delayed.isFinished(0.49));
    EXPECT_TRUE(delayed.isFinished(0.5));
    // Monotonic along the way.
    double last = 0.0;
    for (double t = 0.0; t <= 1.0; t += 0.05) {
        const double p = EaseCurve::easeInOut(1).progress(t);
        EXPECT_GE(p, last - 1e-9);
        last = p;
    }
}

class AnimatedValueTest : public testing::Test {
protected:
    void SetUp() override
    {
        AnimationTicker::setShared(&ticker);
        AnimationTicker::setAnimationsEnabled(true);
    }
    void TearDown() override
    {
        AnimationTicker::setShared(nullptr);
        AnimationTicker::setAnimationsEnabled(true);
    }

    test::ManualScheduler scheduler;
    AnimationTicker ticker{scheduler, &scheduler};
};

TEST_F(AnimatedValueTest, SpringRunsOnTheTickerInVirtualTimeAndStopsIt)
{
    AnimatedValue value(0.0);
    int changes = 0;
    value.setOnChange([&] { ++changes; });
    value.animateTo(1.0, Spring::Params{0.5, 0.78});
    EXPECT_TRUE(ticker.isRunning());
    scheduler.advance(100);
    EXPECT_GT(value.value(), 0.05);
    EXPECT_LT(value.value(), 1.0);
    scheduler.advance(3000);
    EXPECT_DOUBLE_EQ(value.value(), 1.0);
    EXPECT_FALSE(value.isAnimating());
    EXPECT_FALSE(ticker.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_GT(changes, 10);
}

TEST_F(AnimatedValueTest, RetargetDuringSpringKeepsVelocity)
{
    AnimatedValue value(0.0);
    value.animateTo(100.0, Spring::Params{0.5, 0.78});
    scheduler.advance(96);
    const double position = value.value();
    const double velocity = value.velocity();
    ASSERT_GT(velocity, 0.0);
    value.animateTo(-100.0, Spring::Params{0.5, 0.78});
    EXPECT_DOUBLE_EQ(value.velocity(), velocity);
    scheduler.advance(16);
    EXPECT_GT(value.value(), position);   // still carried forward by its speed
}

TEST_F(AnimatedValueTest, EaseWithDelayAndAnimationsOffSwitch)
{
    AnimatedValue value(1.0);
    value.animateTo(0.9, EaseCurve::easeOut(0.12, 0.1));
    scheduler.advance(96);
    EXPECT_DOUBLE_EQ(value.value(), 1.0);
    scheduler.advance(160);
    EXPECT_DOUBLE_EQ(value.value(), 0.9);
    EXPECT_FALSE(ticker.isRunning());

    AnimationTicker::setAnimationsEnabled(false);
    int changes = 0;
    value.setOnChange([&] { ++changes; });
    value.animateTo(0.3, Spring::Params{0.5, 0.78});
    EXPECT_DOUBLE_EQ(value.value(), 0.3);
    value.animateTo(0.5, EaseCurve::easeInOut(1.0, 2.0));
    EXPECT_DOUBLE_EQ(value.value(), 0.5);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(ticker.isRunning());
}

TEST_F(AnimatedValueTest, DelayedSpringWaitsThenMoves)
{
    AnimatedValue value(0.0);
    value.animateTo(1.0, Spring::Params{0.56, 0.82}, 0.2);
    scheduler.advance(192);
    EXPECT_DOUBLE_EQ(value.value(), 0.0);
    scheduler.advance(100);
    EXPECT_GT(value.value(), 0.0);
}

TEST_F(AnimatedValueTest, DestroyedValueLeavesTheTicker)
{
    {
        AnimatedValue value(0.0);
        value.animateTo(1.0, EaseCurve::linear(1.0));
        EXPECT_TRUE(ticker.isRunning());
    }
    EXPECT_FALSE(ticker.isRunning());
    scheduler.advance(100);   // nothing dangling runs
}

} // namespace
} // namespace halvane

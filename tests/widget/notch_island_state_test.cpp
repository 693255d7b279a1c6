/*
 * Checks how NotchIslandState turns screen metrics into a notch width, a height and a hardware
 * flag. Metrics go in through updateGeometry, as a struct or as a QScreen, and a signal spy counts
 * the changes reported. A test feeds several updates to one state object, so its expectations
 * depend on the calls before them.
 */
#include "widget/notch_island_state.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

#include <limits>

#include <gtest/gtest.h>

using namespace halvane;

TEST(NotchIslandStateTest, StartsCollapsedWithTheDefaultNotch)
{
    NotchIslandState state;
    EXPECT_FALSE(state.isExpanded());
    EXPECT_FALSE(state.isSneakPeeking());
    EXPECT_DOUBLE_EQ(state.notchWidth(), 186);
    EXPECT_DOUBLE_EQ(state.notchHeight(), 34);
    EXPECT_FALSE(state.hasHardwareNotch());
}

TEST(NotchIslandStateTest, GeometryFromAScreenWithAndWithoutANotch)
{
    NotchIslandState state;
    QSignalSpy changed(&state, &NotchIslandState::geometryChanged);

    // Empty metrics keep the default size and emit nothing, unlike a struct that lacks a side
    // area, which switches to 132 x 28 below.
    state.updateGeometry(std::optional<NotchScreenMetrics>());
    EXPECT_DOUBLE_EQ(state.notchWidth(), 186);
    EXPECT_EQ(changed.count(), 0);

    NotchScreenMetrics notched;
    notched.topSafeInset = 37;
    notched.auxiliaryTopLeft = QRectF(0, 0, 660, 37);
    notched.auxiliaryTopRight = QRectF(860, 0, 652, 37);
    // The width is the gap between the side areas, 860 - 660 = 200, and the height is the inset.
    state.updateGeometry(notched);
    EXPECT_TRUE(state.hasHardwareNotch());
    EXPECT_DOUBLE_EQ(state.notchWidth(), 200);
    EXPECT_DOUBLE_EQ(state.notchHeight(), 37);

    // The gap and the inset are clamped.
    notched.topSafeInset = 50;
    // The gap is now 1000 - 660 = 340, cut to 240, and the inset of 50 is cut to 40.
    notched.auxiliaryTopRight = QRectF(1000, 0, 500, 50);
    state.updateGeometry(notched);
    EXPECT_DOUBLE_EQ(state.notchWidth(), 240);
    EXPECT_DOUBLE_EQ(state.notchHeight(), 40);

    // An inset without the two side areas is no notch.
    notched.auxiliaryTopLeft.reset();
    state.updateGeometry(notched);
    EXPECT_FALSE(state.hasHardwareNotch());
    EXPECT_DOUBLE_EQ(state.notchWidth(), 132);
    EXPECT_DOUBLE_EQ(state.notchHeight(), 28);
    EXPECT_EQ(changed.count(), 3);
}

TEST(NotchIslandStateTest, LinuxScreensHaveNoNotch)
{
    NotchIslandState state;
    state.updateGeometry(QGuiApplication::primaryScreen());
    EXPECT_FALSE(state.hasHardwareNotch());
    EXPECT_DOUBLE_EQ(state.notchWidth(), 132);
    state.updateGeometry(static_cast<const QScreen*>(nullptr));
    EXPECT_DOUBLE_EQ(state.notchWidth(), 132);
}

TEST(NotchIslandStateTest, NarrowGapsAndNotANumberGiveTheNarrowestNotch)
{
    NotchIslandState state;
    NotchScreenMetrics notched;
    notched.topSafeInset = 30;
    notched.auxiliaryTopLeft = QRectF(0, 0, 700, 30);
    notched.auxiliaryTopRight = QRectF(850, 0, 600, 30);   // a gap of 150
    state.updateGeometry(notched);
    EXPECT_DOUBLE_EQ(state.notchWidth(), 160);
    EXPECT_DOUBLE_EQ(state.notchHeight(), 32);
    // A NaN edge makes the gap NaN, and ordered comparisons with NaN are false, so the lower bound
    // has to win explicitly.
    notched.auxiliaryTopRight = QRectF(std::numeric_limits<double>::quiet_NaN(), 0, 600, 30);
    state.updateGeometry(notched);
    EXPECT_DOUBLE_EQ(state.notchWidth(), 160);
}

#include "widget/notch_hover_tracker.h"

#include "support/manual_scheduler.h"
#include "widget/notch_island_state.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// The island panel on a 1440-point screen without a notch: hot zone
// x 618 ... 822, y 0 ... 28; expanded zone x 524 ... 916, y 0 ... 156.
const QRectF kPanel(510, 0, 420, 176);
const QPointF kInHot(700, 5);
const QPointF kInExpandedOnly(560, 120);
const QPointF kOutside(300, 400);

class NotchHoverTrackerTest : public ::testing::Test {
protected:
    NotchHoverTrackerTest() { island.updateGeometry(NotchScreenMetrics{}); }

    void hover(const QPointF& point) { tracker.update(point, kPanel, island); }

    test::ManualScheduler scheduler;
    NotchIslandState island;
    int expands = 0;
    int collapses = 0;
    NotchHoverTracker tracker{scheduler,
                              [this] { ++expands; island.setExpanded(true); },
                              [this] { ++collapses; island.setExpanded(false); }};
};

} // namespace

TEST_F(NotchHoverTrackerTest, RestingInTheHotZoneExpandsAfter160ms)
{
    hover(kInHot);
    scheduler.advance(159);
    hover(kInHot);   // further moves do not restart the delay
    EXPECT_EQ(expands, 0);
    scheduler.advance(1);
    EXPECT_EQ(expands, 1);
    EXPECT_TRUE(island.isExpanded());
}

TEST_F(NotchHoverTrackerTest, PassingThroughFasterDoesNotExpand)
{
    hover(kInHot);
    scheduler.advance(100);
    hover(kOutside);
    scheduler.advance(500);
    EXPECT_EQ(expands, 0);
    // The expanded zone alone does not open a collapsed island.
    hover(kInExpandedOnly);
    scheduler.advance(500);
    EXPECT_EQ(expands, 0);
}

TEST_F(NotchHoverTrackerTest, LeavingTheExpandedZoneCollapsesAfter250msUnlessThePointerReturns)
{
    island.setExpanded(true);
    hover(kOutside);
    scheduler.advance(200);
    hover(kInExpandedOnly);   // back in time: cancelled
    scheduler.advance(500);
    EXPECT_EQ(collapses, 0);

    hover(kOutside);
    scheduler.advance(100);
    hover(kOutside);   // a pending collapse is not restarted
    scheduler.advance(150);
    EXPECT_EQ(collapses, 1);
    EXPECT_FALSE(island.isExpanded());
}

TEST_F(NotchHoverTrackerTest, CancelDropsPendingChanges)
{
    hover(kInHot);
    EXPECT_TRUE(tracker.isExpandPending());
    tracker.cancel();
    scheduler.advance(1000);
    EXPECT_EQ(expands, 0);
}

#include "platform/heap_settle.h"

#include "support/manual_scheduler.h"

#include <gtest/gtest.h>

using namespace halvane;

// A lone change is released once the heap has settled; changes in a burst
// put it off; a stream of changes that never pauses (a cover run rebuilding
// the shelf every 0.3 s) still gets a release every few seconds.
TEST(HeapSettle, ReleasesOnceSettledAndAtTheLatestAfterTheLongestWait)
{
    test::ManualScheduler scheduler;
    int releases = 0;
    HeapSettle settle(scheduler, 1000, 5000, [&releases] { ++releases; });

    settle.changed();
    scheduler.advance(999);
    EXPECT_EQ(releases, 0);
    scheduler.advance(1);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(settle.isPending());

    settle.changed();
    scheduler.advance(800);
    settle.changed();
    scheduler.advance(800);
    EXPECT_EQ(releases, 1);
    scheduler.advance(200);
    EXPECT_EQ(releases, 2);

    for (int step = 0; step < 100; ++step) {   // 30 s of changes 0.3 s apart
        settle.changed();
        scheduler.advance(300);
    }
    // One every five seconds (the next wait starts with the next change).
    EXPECT_EQ(releases, 2 + 5);
    scheduler.advance(1000);
    EXPECT_EQ(releases, 2 + 6);
    scheduler.advance(10'000);
    EXPECT_EQ(releases, 2 + 6);
}

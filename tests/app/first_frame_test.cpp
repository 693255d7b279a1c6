#include "app/first_frame.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace halvane {
namespace {

TEST(FirstFrameTest, WorkWaitsForTheFirstPaintThenRunsOnce)
{
    if (FirstFrame::painted())
        GTEST_SKIP() << "a frame was painted earlier in this run";
    QObject context;
    int runs = 0;
    FirstFrame::then(&context, [&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);   // nothing has been painted yet

    QWidget window;
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000));
    window.update();
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);

    // Work asked for once a frame is up runs from the event loop.
    FirstFrame::then(&context, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, 5000));
}

} // namespace
} // namespace halvane

/*
 * Checks timers, cancelling and coroutine sleeps, first on a scheduler whose clock moves only
 * through advance, then on the system one under a real event loop. With virtual time the tests can
 * name the exact millisecond at which a callback runs. The callbacks write to locals of the test,
 * which therefore have to outlive the timers.
 */
#include "platform/scheduler.h"

#include "support/manual_scheduler.h"

#include <QCoreApplication>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace halvane;

TEST(ManualScheduler, FiresTimersInDueOrderWithVirtualTime)
{
    test::ManualScheduler scheduler;
    const qint64 start = scheduler.nowMs();
    QList<QString> fired;
    scheduler.singleShot(300, nullptr, [&] { fired << QStringLiteral("late@%1").arg(scheduler.nowMs() - start); });
    scheduler.singleShot(100, nullptr, [&] { fired << QStringLiteral("early@%1").arg(scheduler.nowMs() - start); });
    const auto tick = scheduler.repeating(120, nullptr, [&] { fired << QStringLiteral("tick@%1").arg(scheduler.nowMs() - start); });

    // Each callback sees the clock at its own due time, not at 250, and the repeating timer fires
    // twice in one advance.
    scheduler.advance(250);
    EXPECT_EQ(fired, (QList<QString>{QStringLiteral("early@100"), QStringLiteral("tick@120"), QStringLiteral("tick@240")}));
    // The next tick would be due at 360, after the 350 reached below, so without this cancel one
    // timer would still be pending.
    scheduler.cancel(tick);
    scheduler.advance(100);
    EXPECT_EQ(fired.last(), QStringLiteral("late@300"));
    EXPECT_EQ(scheduler.nowMs() - start, 350);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(ManualScheduler, DestroyedContextAndStoppedHandleCancel)
{
    test::ManualScheduler scheduler;
    int calls = 0;
    auto* context = new QObject;
    scheduler.singleShot(10, context, [&] { ++calls; });
    // The shot is tied to this object and must go with it; otherwise calls would end one higher.
    delete context;
    {
        TimerHandle handle(scheduler);
        handle.startRepeating(5, [&] { ++calls; });
        EXPECT_TRUE(handle.isActive());
    }
    // Starting a handle again replaces its earlier timer: were both to fire, calls would be 1100.
    TimerHandle restarted(scheduler);
    restarted.startSingleShot(50, [&] { calls += 100; });
    restarted.startSingleShot(20, [&] { calls += 1000; });
    scheduler.advance(100);
    EXPECT_EQ(calls, 1000);
}

TEST(ManualScheduler, CoroutineSleepResumesOnAdvance)
{
    test::ManualScheduler scheduler;
    QList<int> steps;
    auto body = [&]() -> QCoro::Task<> {
        steps << 1;
        co_await scheduler.sleep(3000);
        steps << 2;
        co_await scheduler.sleep(1500);
        steps << 3;
    };
    // The body runs at once up to its first sleep, so step 1 is there before any advance.
    auto task = body();
    EXPECT_EQ(steps, QList<int>{1});
    scheduler.advance(2999);
    EXPECT_EQ(steps, QList<int>{1});
    scheduler.advance(1);
    EXPECT_EQ(steps, (QList<int>{1, 2}));
    scheduler.advance(1500);
    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));
}

TEST(SystemScheduler, SleepAndSingleShotRunOnTheEventLoop)
{
    bool slept = false;
    int shots = 0;
    auto body = [&]() -> QCoro::Task<> {
        co_await Scheduler::system().sleep(10);
        slept = true;
    };
    auto task = body();
    const auto cancelled = Scheduler::system().singleShot(5, nullptr, [&] { shots += 10; });
    Scheduler::system().cancel(cancelled);
    Scheduler::system().singleShot(5, nullptr, [&] { ++shots; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return slept && shots > 0; }, 2000));
    // Gives the cancelled shot time to show itself; it would bring shots to 11.
    QTest::qWait(20);
    EXPECT_EQ(shots, 1);
}

#include "ui_kit/arrow_key_hold.h"

#include "support/manual_scheduler.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

struct Recorded {
    QList<QPair<qint64, QString>> events;   // (virtual ms since the press, what)
};

class ArrowKeyHoldTest : public ::testing::Test {
protected:
    ArrowKeyHold makeHold(int repeatMs)
    {
        return ArrowKeyHold(scheduler, repeatMs,
                            {.step = [this](int d) { log(QStringLiteral("step %1").arg(d)); },
                             .beginFast = [this](int d) { log(QStringLiteral("begin %1").arg(d)); },
                             .fastRepeat = [this](int d) { log(QStringLiteral("fast %1").arg(d)); },
                             .endFast = [this] { log(QStringLiteral("end")); }});
    }

    void log(const QString& what) { events.append({scheduler.nowMs() - start, what}); }

    test::ManualScheduler scheduler;
    qint64 start = scheduler.nowMs();
    QList<QPair<qint64, QString>> events;
};

using Events = QList<QPair<qint64, QString>>;

} // namespace

TEST_F(ArrowKeyHoldTest, HeldArrowStepsThenFlipsFastFrom365msEvery145ms)
{
    ArrowKeyHold hold = makeHold(145);
    hold.press(Qt::Key_Right, 1, false);
    scheduler.advance(700);
    hold.release(Qt::Key_Right, false);
    scheduler.advance(1000);
    EXPECT_EQ(events, (Events{{0, "step 1"}, {220, "begin 1"}, {365, "fast 1"}, {510, "fast 1"},
                              {655, "fast 1"}, {700, "end"}}));
}

TEST_F(ArrowKeyHoldTest, QuickTapGivesOneStepAndNoFastFlip)
{
    ArrowKeyHold hold = makeHold(145);
    hold.press(Qt::Key_Left, -1, false);
    scheduler.advance(219);
    EXPECT_TRUE(hold.release(Qt::Key_Left, false));
    scheduler.advance(1000);
    EXPECT_EQ(events, (Events{{0, "step -1"}}));
}

TEST_F(ArrowKeyHoldTest, AutoRepeatPressesAndReleasesAreIgnored)
{
    ArrowKeyHold hold = makeHold(0);
    hold.press(Qt::Key_Right, 1, false);
    scheduler.advance(100);
    // X11 auto-repeat: a release and a press for every repeat.
    EXPECT_FALSE(hold.release(Qt::Key_Right, true));
    EXPECT_TRUE(hold.press(Qt::Key_Right, 1, true));
    scheduler.advance(200);
    EXPECT_TRUE(hold.isFast());
    EXPECT_FALSE(hold.release(Qt::Key_Left, false));   // another key
    EXPECT_TRUE(hold.release(Qt::Key_Right, false));
    EXPECT_EQ(events, (Events{{0, "step 1"}, {220, "begin 1"}, {300, "end"}}));
}

TEST_F(ArrowKeyHoldTest, LostReleaseEndsTheHoldOnce)
{
    ArrowKeyHold hold = makeHold(145);
    hold.press(Qt::Key_Right, 1, false);
    scheduler.advance(400);
    hold.cancel();
    hold.cancel();
    scheduler.advance(1000);
    EXPECT_FALSE(hold.activeKey());
    EXPECT_EQ(events, (Events{{0, "step 1"}, {220, "begin 1"}, {365, "fast 1"}, {400, "end"}}));
}

TEST_F(ArrowKeyHoldTest, SecondArrowTakesOverAndEndsTheFirstFastFlip)
{
    ArrowKeyHold hold = makeHold(145);
    hold.press(Qt::Key_Right, 1, false);
    scheduler.advance(300);
    hold.press(Qt::Key_Left, -1, false);
    scheduler.advance(100);
    // The first key's release no longer belongs to the hold.
    EXPECT_FALSE(hold.release(Qt::Key_Right, false));
    EXPECT_TRUE(hold.release(Qt::Key_Left, false));
    scheduler.advance(1000);
    EXPECT_EQ(events, (Events{{0, "step 1"}, {220, "begin 1"}, {300, "end"}, {300, "step -1"}}));
}

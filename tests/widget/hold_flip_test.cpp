/*
 * Checks how a press becomes either one step or a rapid run with a begin and an end, first in the
 * bare press logic and then through mouse events sent to the real button. Both report through the
 * same logged actions, so a test compares the exact order of calls. Time moves only when the
 * manual scheduler is advanced. The recurring rule is that a run which has begun gets exactly one
 * end, whether by release, cancel, hiding or destruction.
 */
#include "widget/hold_press_logic.h"
#include "widget/holdable_flip_button.h"

#include "support/manual_scheduler.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace halvane {
namespace {

// The actions capture `this`, so the log must stay in place and outlive whatever holds them,
// including destructors that still report an end.
struct FlipLog {
    QStringList calls;
    HoldFlipActions actions()
    {
        return {[this](int d) { calls << QStringLiteral("step %1").arg(d); },
                [this](int d) { calls << QStringLiteral("begin %1").arg(d); },
                [this] { calls << QStringLiteral("end"); }};
    }
};

TEST(HoldPressLogicTest, ShortClickLongHoldAndCancel)
{
    struct Case {
        const char* name;
        int holdMs;
        bool cancelled;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"short click", 150, false, {"step 1"}},
        {"just under the threshold", 219, false, {"step 1"}},
        {"long hold", 1000, false, {"begin 1", "end"}},
        {"cancelled before the hold", 100, true, {}},
        {"cancelled after the hold began", 500, true, {"begin 1", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualScheduler scheduler;
        FlipLog log;
        HoldPressLogic logic(1, log.actions(), scheduler);
        logic.pressBegan();
        // Halving and then adding the remainder keeps odd times exact: 219 becomes 109 + 110. In
        // the 1000 ms case the hold has already fired here, so the repeated pressBegan() must not
        // log a second begin.
        scheduler.advance(c.holdMs / 2);
        logic.pressBegan();   // a drag move: does not restart the timer
        scheduler.advance(c.holdMs - c.holdMs / 2);
        if (c.cancelled)
            logic.cancel();
        else
            logic.pressEnded();
        // Gives a timer left behind by the release or cancel the chance to fire and spoil the
        // expected calls.
        scheduler.advance(2000);
        EXPECT_EQ(log.calls, c.expected);
        EXPECT_FALSE(logic.isPressing());
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
}

TEST(HoldPressLogicTest, HoldFiresOnceAtTheThresholdAndDestructionEndsIt)
{
    test::ManualScheduler scheduler;
    FlipLog log;
    {
        // The inner scope destroys the logic while the log and scheduler still exist, so the end
        // sent by its destructor can be checked.
        HoldPressLogic logic(-1, log.actions(), scheduler);
        logic.pressBegan();
        scheduler.advance(HoldPressLogic::kHoldThresholdMs - 1);
        EXPECT_TRUE(log.calls.isEmpty());
        scheduler.advance(1);
        EXPECT_EQ(log.calls, QStringList{"begin -1"});
        EXPECT_TRUE(logic.triggeredHold());
        scheduler.advance(5000);
        EXPECT_EQ(log.calls.size(), 1);
    }
    EXPECT_EQ(log.calls, (QStringList{"begin -1", "end"}));
}

// Delivers the event synchronously, so its effect can be checked on the next line. `buttons` is
// the state after the event, hence NoButton for a release.
void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class HoldableFlipButtonTest : public testing::Test {
protected:
    test::ManualScheduler scheduler;
    FlipLog log;
    // Declared last and so destroyed first: child buttons go with it while the scheduler and log
    // they use are still alive.
    QWidget host;
};

TEST_F(HoldableFlipButtonTest, ReleaseOutsideStillCompletesThePress)
{
    auto* button = new HoldableFlipButton(QStringLiteral("forward.end.fill"), 1, log.actions(), 11.5, 24, scheduler, &host);
    host.show();
    EXPECT_EQ(button->size(), QSize(24, 24));
    mouse(button, QEvent::MouseButtonPress, {12, 12}, Qt::LeftButton);
    mouse(button, QEvent::MouseMove, {80, 12}, Qt::LeftButton);
    scheduler.advance(100);
    mouse(button, QEvent::MouseButtonRelease, {80, 12}, Qt::NoButton);
    EXPECT_EQ(log.calls, QStringList{"step 1"});
    EXPECT_FALSE(button->isPressed());
    // A press on the corner, outside the circle, does nothing.
    mouse(button, QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton);
    // The corner is about 15.6 from the centre at (12, 12), beyond the radius of 12, though inside
    // the widget's square.
    mouse(button, QEvent::MouseButtonRelease, {1, 1}, Qt::NoButton);
    EXPECT_EQ(log.calls.size(), 1);
}

TEST_F(HoldableFlipButtonTest, HidingOrLosingTheMouseMidHoldEndsTheRapidRun)
{
    auto* button = new HoldableFlipButton(QStringLiteral("backward.end.fill"), -1, log.actions(), 11, 22, scheduler, &host);
    host.show();
    mouse(button, QEvent::MouseButtonPress, {11, 11}, Qt::LeftButton);
    scheduler.advance(300);
    button->hide();
    EXPECT_EQ(log.calls, (QStringList{"begin -1", "end"}));
    EXPECT_FALSE(button->isPressed());
    // The release that arrives later changes nothing.
    mouse(button, QEvent::MouseButtonRelease, {11, 11}, Qt::NoButton);
    EXPECT_EQ(log.calls.size(), 2);

    button->show();
    log.calls.clear();
    mouse(button, QEvent::MouseButtonPress, {11, 11}, Qt::LeftButton);
    // Still short of the threshold, so losing the mouse must cancel the pending hold without
    // counting the press as a click.
    scheduler.advance(100);
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(button, &ungrab);
    scheduler.advance(1000);
    EXPECT_TRUE(log.calls.isEmpty());   // neither a step nor a hold

    mouse(button, QEvent::MouseButtonPress, {11, 11}, Qt::LeftButton);
    scheduler.advance(400);
    mouse(button, QEvent::MouseMove, {30, 30}, Qt::NoButton);   // the release went elsewhere
    EXPECT_EQ(log.calls, (QStringList{"begin -1", "end"}));

    log.calls.clear();
    mouse(button, QEvent::MouseButtonPress, {11, 11}, Qt::LeftButton);
    scheduler.advance(400);
    // Deleting a child also removes it from `host`, so the host does not delete it again.
    delete button;
    EXPECT_EQ(log.calls, (QStringList{"begin -1", "end"}));
}

TEST_F(HoldableFlipButtonTest, ToolTipsPerDirection)
{
    EXPECT_EQ(HoldableFlipButton::toolTipFor(1), QStringLiteral("轻点下一首 / 长按快速翻唱片"));
    EXPECT_EQ(HoldableFlipButton::toolTipFor(-1), QStringLiteral("轻点上一首 / 长按快速翻唱片"));
    // Zero is not a direction of its own and gets the same text as -1.
    EXPECT_EQ(HoldableFlipButton::toolTipFor(0), QStringLiteral("轻点上一首 / 长按快速翻唱片"));
    HoldableFlipButton button(QStringLiteral("forward.end.fill"), 1, log.actions(), 11.5, 24, scheduler);
    EXPECT_EQ(button.toolTipText(), HoldableFlipButton::toolTipFor(1));
}

} // namespace
} // namespace halvane

/*
 * Checks the change from a snapshot of old content to newly painted content. A transition takes
 * the old picture in begin(), then a ticker on a manual scheduler moves it along, so each test
 * picks the exact moment it looks at. The tests cover the cap on leaving snapshots, the looks at
 * both ends, the mixed pixels halfway and the case with animations off.
 */
#include "ui_kit/snapshot_transition.h"

#include "support/manual_scheduler.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvane {
namespace {

class SnapshotTransitionTest : public testing::Test {
protected:
    // The animation switch is static, so it is set before each test and put back afterwards, even
    // when a test turned it off.
    void SetUp() override { AnimationTicker::setAnimationsEnabled(true); }
    void TearDown() override { AnimationTicker::setAnimationsEnabled(true); }

    QPixmap snapshot(QColor color)
    {
        QPixmap pixmap(20, 20);
        pixmap.fill(color);
        return pixmap;
    }

    // Declared before the ticker, which is built on it and must be destroyed first.
    test::ManualScheduler scheduler;
    AnimationTicker ticker{scheduler, &scheduler};
};

TEST_F(SnapshotTransitionTest, RapidChangesKeepAtMostThreeLeavingSnapshots)
{
    SnapshotTransition transition(&ticker);
    for (int i = 0; i < 5; ++i) {
        transition.begin(snapshot(Qt::red), QRectF(0, 0, 20, 20), SnapshotTransition::Kind::SlideFade,
                         EaseCurve::easeInOut(0.3), QPointF(0, -12));
        scheduler.advance(48);
        EXPECT_LE(transition.leavingCount(), SnapshotTransition::kMaxLeaving);
    }
    // The five changes began 240 to 48 ms ago, all less than the 300 ms duration, so it is the cap
    // and not their age that leaves three.
    EXPECT_EQ(transition.leavingCount(), 3);
    EXPECT_LT(transition.enteringProgress(), 1.0);
    scheduler.advance(400);
    EXPECT_EQ(transition.leavingCount(), 0);
    EXPECT_DOUBLE_EQ(transition.enteringProgress(), 1.0);
    EXPECT_FALSE(transition.isRunning());
    EXPECT_FALSE(ticker.isRunning());
}

TEST_F(SnapshotTransitionTest, LooksRunFromOldToNew)
{
    using Kind = SnapshotTransition::Kind;
    // With this slide the old content moves from 0 to -12, while the new starts at +12.
    const QPointF slide(0, -12);
    const auto start = SnapshotTransition::leavingLook(Kind::SlideFade, slide, 0.0);
    const auto end = SnapshotTransition::leavingLook(Kind::SlideFade, slide, 1.0);
    EXPECT_DOUBLE_EQ(start.opacity, 1.0);
    EXPECT_EQ(start.offset, QPointF());
    EXPECT_DOUBLE_EQ(end.opacity, 0.0);
    EXPECT_EQ(end.offset, slide);
    const auto enter = SnapshotTransition::enteringLook(Kind::SlideFade, slide, 0.0);
    EXPECT_EQ(enter.offset, -slide);   // the new content comes from the other side
    EXPECT_DOUBLE_EQ(SnapshotTransition::enteringLook(Kind::ScaleFade, slide, 0.0).scale, SnapshotTransition::kScaleFrom);
    EXPECT_DOUBLE_EQ(SnapshotTransition::enteringLook(Kind::Fade, slide, 1.0).opacity, 1.0);
}

TEST_F(SnapshotTransitionTest, HalfwayCrossFadeMixesOldAndNew)
{
    SnapshotTransition transition(&ticker);
    transition.begin(snapshot(Qt::red), QRectF(0, 0, 20, 20), SnapshotTransition::Kind::Fade,
                     EaseCurve::linear(0.32));
    // 160 of 320 ms on a linear curve is exactly half the way.
    scheduler.advance(160);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The old picture goes underneath and the new on top. Worked at half opacity each, red over
    // white gives (255, 128, 128) and blue over that about (128, 64, 191).
    transition.paintLeaving(painter);
    transition.paintEntering(painter, QRectF(0, 0, 20, 20), [](QPainter& p) { p.fillRect(0, 0, 20, 20, Qt::blue); });
    painter.end();
    const QColor mid = image.pixelColor(10, 10);
    EXPECT_GT(mid.red(), 60);
    EXPECT_GT(mid.blue(), 60);
}

TEST_F(SnapshotTransitionTest, AnimationsOffShowsTheNewContentAtOnce)
{
    // Must be off before begin(), which then keeps no snapshot and leaves the ticker stopped; the
    // scheduler is not advanced here.
    AnimationTicker::setAnimationsEnabled(false);
    SnapshotTransition transition(&ticker);
    transition.begin(snapshot(Qt::red), QRectF(0, 0, 20, 20), SnapshotTransition::Kind::ScaleFade,
                     EaseCurve::easeInOut(0.3));
    EXPECT_EQ(transition.leavingCount(), 0);
    EXPECT_DOUBLE_EQ(transition.enteringProgress(), 1.0);
    EXPECT_FALSE(ticker.isRunning());
}

} // namespace
} // namespace halvane

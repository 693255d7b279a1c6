#include "model/enum_text.h"
#include "model/library_backend.h"
#include "model/track_info.h"
#include "support/manual_scheduler.h"
#include "support/player_clock.h"
#include "widget/notch_island_model.h"
#include "widget/notch_island_shape.h"
#include "widget/notch_island_state.h"

#include <QSignalSpy>

#include <limits>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::NotchIslandModel;

using halvane::test::clockAt;

TEST(NotchSneakPeekTest, LastsFromTheLastTriggerAndIgnoresTriggersWhileExpanded)
{
    test::ManualScheduler scheduler;
    NotchIslandState state(scheduler);
    state.triggerSneakPeek();
    EXPECT_TRUE(state.isSneakPeeking());
    scheduler.advance(1000);
    state.triggerSneakPeek();   // the first peek's end is cancelled
    scheduler.advance(1500);    // 2.5 s after the first trigger
    EXPECT_TRUE(state.isSneakPeeking());
    scheduler.advance(700);     // 2.2 s after the second
    EXPECT_FALSE(state.isSneakPeeking());

    state.triggerSneakPeek();
    scheduler.advance(500);
    state.setExpanded(true);
    state.triggerSneakPeek();   // ignored, and the pending end is left alone
    scheduler.advance(1700);
    EXPECT_FALSE(state.isSneakPeeking());

    state.setSneakPeeking(false);
    state.triggerSneakPeek();   // still expanded: no peek
    EXPECT_FALSE(state.isSneakPeeking());
}

namespace {

// The points the outline passes through (curve control points left out).
QList<QPointF> onPathPoints(const QPainterPath& path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.type == QPainterPath::CurveToElement) {
            points.append(QPointF(path.elementAt(i + 2).x, path.elementAt(i + 2).y));
            i += 2;
        } else {
            points.append(QPointF(element.x, element.y));
        }
    }
    return points;
}

} // namespace

TEST(NotchIslandShapeTest, PathPointsEarsAndCorners)
{
    // 300 x 20 with ears 14: e = 14, r = min(136, 10, 22) = 10.
    EXPECT_EQ(onPathPoints(notchIslandPath(QRectF(0, 0, 300, 20), 14, 22)),
              (QList<QPointF>{{0, 0}, {14, 14}, {14, 10}, {24, 20}, {276, 20}, {286, 10}, {286, 14}, {300, 0},
                              {0, 0}}));
    // 60 wide: ears at most a sixth of the width (10).
    EXPECT_EQ(onPathPoints(notchIslandPath(QRectF(0, 0, 60, 40), 14, 12)).at(1), QPointF(10, 10));
    // Barely wider than two ears: the bottom radius is half the remaining width.
    EXPECT_EQ(onPathPoints(notchIslandPath(QRectF(0, 0, 24, 40), 3.5, 22)).at(3), QPointF(12, 40));
}

TEST(NotchIslandModelTest, SourceTableWithFallbacks)
{
    TrackInfo local;
    local.position = 42;
    local.duration = 200;
    local.source = MusicSource::localFiles;
    TrackInfo demo = local;
    demo.source = MusicSource::demo;
    TrackInfo apple = local;
    apple.source = MusicSource::appleMusic;
    struct Case {
        LibraryBackend backend;
        PlayerReading player;
        TrackInfo track;
        Reading expected;
    };
    const QList<Case> cases = {
        {LibraryBackend::localFiles, clockAt(10, 180), local, {10, 180, true}},
        // A player without a length yet: the source's own track's length.
        {LibraryBackend::localFiles, clockAt(12), local, {12, 200, true}},
        // ... but never another source's (the demo record's) length.
        {LibraryBackend::localFiles, clockAt(0), demo, {0, 1, true}},
        // Apple Music's length is taken as published, then raised to 1 s.
        {LibraryBackend::appleMusic, clockAt(12), apple, {12, 1, true}},
        {LibraryBackend::appleMusic, clockAt(0), demo, {0, 1, true}},
        {LibraryBackend::appleMusic, clockAt(12, 240), apple, {12, 240, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reading(c.backend, c.player, c.track, true), c.expected) << rawValue(c.backend).toStdString();

    local.duration = 0.4;   // below a second counts as one
    EXPECT_DOUBLE_EQ(reading(LibraryBackend::localFiles, clockAt(42, 0.4), local, false).duration, 1);
}

TEST(NotchIslandModelTest, SeekTargetWidthAndIdleHiding)
{
    EXPECT_EQ(seekTarget(50, 200, 240), 60);
    EXPECT_EQ(seekTarget(-5, 200, 240), 0);
    EXPECT_EQ(seekTarget(500, 200, 240), 240);
    EXPECT_EQ(seekTarget(10, 0, 240), std::nullopt);

    EXPECT_DOUBLE_EQ(islandWidth(false, false, 186), 236);
    EXPECT_DOUBLE_EQ(islandWidth(false, true, 200), 256);
    EXPECT_DOUBLE_EQ(islandWidth(true, true, 200), 384);

    EXPECT_TRUE(isIdleHidden(false, false, false, true));
    EXPECT_FALSE(isIdleHidden(false, false, true, true));   // a peek lifts it
    EXPECT_FALSE(isIdleHidden(false, false, false, false)); // never without a notch
    EXPECT_FALSE(isIdleHidden(true, false, false, true));
}

TEST(NotchIslandModelTest, LyricLineHasNoLeadAndFallsBackToTitle)
{
    TrackInfo track;
    track.title = QStringLiteral("T");
    track.artist = QStringLiteral("A");
    EXPECT_EQ(collapsedLine(track, 3), QStringLiteral("T · A"));
    track.syncedLyrics = {{0, 10, QStringLiteral("one")}, {1, 20, QStringLiteral("two")}, {2, 30, QStringLiteral("three")}};
    EXPECT_EQ(currentLyricLine(track, 5), QStringLiteral("one"));
    EXPECT_EQ(currentLyricLine(track, 19.9), QStringLiteral("one"));
    EXPECT_EQ(currentLyricLine(track, 20), QStringLiteral("two"));
    EXPECT_EQ(currentLyricLine(track, 45), QStringLiteral("three"));
    EXPECT_EQ(currentLyricLine(track, std::numeric_limits<double>::quiet_NaN()), QStringLiteral("one"));
}

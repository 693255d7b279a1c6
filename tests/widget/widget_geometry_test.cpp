#include "widget/notch_island_geometry.h"
#include "widget/widget_layer_policy.h"
#include "widget/widget_placement.h"
#include "ui_kit/window_centering.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// A fake screen: 1440 x 900 at the origin with a 25-point bar at the top, so
// the visible frame is not the whole frame.
const QRectF kScreen(0, 0, 1440, 900);
const QRectF kVisible(0, 25, 1440, 875);

QString fromUtf8(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(WidgetLayerPolicyTest, NotchStyleOverridesTheLayerSetting)
{
    struct Case {
        const char* theme;
        const char* layer;
        WidgetLayer expected;
    };
    const Case cases[] = {
        {"灵动岛", "窗口置底", WidgetLayer::notchIsland},
        {"灵动岛", "窗口置顶", WidgetLayer::notchIsland},
        {"专辑卡", "窗口置底", WidgetLayer::desktop},
        {"怀旧黑胶", "窗口置顶", WidgetLayer::floating},
        {"歌词条", "something else", WidgetLayer::floating},
        {"no such style", "窗口置底", WidgetLayer::desktop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widgetLayerFor(fromUtf8(c.theme), fromUtf8(c.layer)), c.expected) << c.theme << " " << c.layer;
}

TEST(WidgetLayerPolicyTest, EachLayerSetsItsStackingMovabilityAndIsland)
{
    const WidgetLayerPolicy notch = widgetLayerPolicy(WidgetLayer::notchIsland);
    EXPECT_TRUE(notch.flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(notch.movable);
    EXPECT_TRUE(notch.ignoresMouseUntilExpanded);
    EXPECT_TRUE(notch.tracksPointer);
    EXPECT_FALSE(notch.collapsesIsland);

    const WidgetLayerPolicy desktop = widgetLayerPolicy(WidgetLayer::desktop);
    EXPECT_TRUE(desktop.flags.testFlag(Qt::WindowStaysOnBottomHint));
    EXPECT_FALSE(desktop.flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(desktop.movable);
    EXPECT_FALSE(desktop.tracksPointer);
    EXPECT_TRUE(desktop.collapsesIsland);

    const WidgetLayerPolicy floating = widgetLayerPolicy(WidgetLayer::floating);
    EXPECT_TRUE(floating.flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(floating.movable);
    EXPECT_FALSE(floating.ignoresMouseUntilExpanded);
    EXPECT_TRUE(floating.collapsesIsland);

    for (WidgetLayer layer : {WidgetLayer::notchIsland, WidgetLayer::desktop, WidgetLayer::floating}) {
        const Qt::WindowFlags flags = widgetLayerPolicy(layer).flags;
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    }
}

TEST(WidgetPlacementTest, NineAnchorsOnTheVisibleFrame)
{
    const QSizeF panel(300, 200);
    struct Case {
        ScreenAnchor anchor;
        QPointF origin;
    };
    // Top anchors measure from the top of the visible frame (y grows down).
    const Case cases[] = {
        {ScreenAnchor::topLeft, {24, 49}},
        {ScreenAnchor::topCenter, {570, 49}},
        {ScreenAnchor::topRight, {1116, 49}},
        {ScreenAnchor::middleLeft, {24, 362.5}},
        {ScreenAnchor::center, {570, 362.5}},
        {ScreenAnchor::middleRight, {1116, 362.5}},
        {ScreenAnchor::bottomLeft, {24, 676}},
        {ScreenAnchor::bottomCenter, {570, 676}},
        {ScreenAnchor::bottomRight, {1116, 676}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(anchoredOrigin(c.anchor, kVisible, panel), c.origin) << rawValue(c.anchor).toStdString();

    // A second screen to the left of the first, at negative coordinates.
    const QRectF left(-1280, 0, 1280, 1024);
    EXPECT_EQ(anchoredOrigin(ScreenAnchor::bottomRight, left, panel), QPointF(-324, 800));
}

TEST(WidgetPlacementTest, StoredPositionIsRestoredOnlyWhenItLandsOnAScreen)
{
    const QList<QRect> screens{kScreen.toRect()};
    const QSize panel(300, 200);
    EXPECT_EQ(restoredOrigin(100, 300, panel, screens), QPoint(100, 300));
    EXPECT_EQ(restoredOrigin(0, 0, panel, screens), QPoint(0, 0));
    // Not stored, or stored left of or above the main screen.
    EXPECT_EQ(restoredOrigin(-1, -1, panel, screens), std::nullopt);
    EXPECT_EQ(restoredOrigin(-1, 300, panel, screens), std::nullopt);
    EXPECT_EQ(restoredOrigin(100, -5, panel, screens), std::nullopt);
    // On a display that is no longer there.
    EXPECT_EQ(restoredOrigin(2000, 300, panel, screens), std::nullopt);
    EXPECT_EQ(restoredOrigin(2000, 300, panel, screens + QList<QRect>{QRect(1440, 0, 1920, 1080)}),
              QPoint(2000, 300));
    // Partly off the screen: pulled in whole.
    EXPECT_EQ(restoredOrigin(1300, 800, panel, screens), QPoint(1140, 700));
}

TEST(WidgetPlacementTest, KeptOnScreenMovesThePanelTheLeastToLieWhollyOnOneScreen)
{
    const QRect visible = kVisible.toRect();
    const QRect right(1440, 0, 1920, 1080);
    const QSize panel(300, 400);
    struct Case {
        QPoint origin;
        QPoint expected;
    };
    for (const Case c : {Case{{100, 300}, {100, 300}},       // fits: left alone
                         Case{{100, 600}, {100, 500}},       // below the bottom: pulled up only
                         Case{{-50, 10}, {0, 25}},           // above and left of the visible frame
                         Case{{1300, 100}, {1140, 100}},     // across the seam: to its top-left's screen
                         Case{{1500, 900}, {1500, 680}},     // on the right screen, below its bottom
                         Case{{1400, -100}, {1440, 0}}}) {   // top-left on none: the screen it covers most
        SCOPED_TRACE(testing::Message() << c.origin.x() << "," << c.origin.y());
        EXPECT_EQ(keptOnScreen(QRect(c.origin, panel), {visible, right}).topLeft(), c.expected);
    }
    // Larger than the screen: its top-left corner at the screen's.
    EXPECT_EQ(keptOnScreen(QRect(200, 300, 2000, 1000), {visible}), QRect(0, 25, 2000, 1000));
    EXPECT_EQ(keptOnScreen(QRect(200, 300, 30, 30), {}), QRect(200, 300, 30, 30));
}

TEST(WidgetPlacementTest, ResizeToFitKeepsTheTopLeftCornerAndAMinimum)
{
    const QRect frame(200, 300, 280, 280);
    EXPECT_EQ(resizedToFit(frame, QSize(360, 212)), QRect(200, 300, 360, 212));
    EXPECT_EQ(resizedToFit(frame, QSize(120, 60)), QRect(200, 300, 180, 100));
    EXPECT_EQ(resizedToFit(frame, QSize()), QRect(200, 300, 180, 100));
    EXPECT_EQ(initialPanelSize(QSize(240, 140)), QSize(280, 280));
    EXPECT_EQ(initialPanelSize(QSize(360, 300)), QSize(360, 300));
}

TEST(NotchIslandGeometryTest, PanelHangsFromTheTopOfTheWholeScreen)
{
    EXPECT_EQ(notchPanelFrame(kScreen), QRect(510, 0, 420, 176));
    // An odd width puts the centre on a half point: rounded away from zero.
    EXPECT_EQ(notchPanelFrame(QRectF(0, 0, 1441, 900)), QRect(511, 0, 420, 176));
    EXPECT_EQ(notchPanelFrame(QRectF(-1281, 100, 1281, 800)), QRect(-851, 100, 420, 176));
}

TEST(NotchIslandGeometryTest, ZonesHangFromThePanelTopAndHoldTheirTopAndLeftEdges)
{
    const QRectF panel(510, 0, 420, 176);
    EXPECT_EQ(notchHotZone(panel, false, 132, 28), QRectF(618, 0, 204, 28));
    EXPECT_EQ(notchHotZone(panel, true, 200, 36), QRectF(598, 0, 244, 36));
    const QRectF expanded = notchExpandedZone(panel);
    EXPECT_EQ(expanded, QRectF(524, 0, 392, 156));

    const QRectF hot = notchHotZone(panel, false, 132, 28);
    EXPECT_TRUE(notchZoneContains(hot, {618, 0}));      // top-left corner: the screen's top row
    EXPECT_TRUE(notchZoneContains(hot, {821.5, 27.5}));
    EXPECT_FALSE(notchZoneContains(hot, {822, 10}));    // right edge
    EXPECT_FALSE(notchZoneContains(hot, {700, 28}));    // bottom edge
    EXPECT_FALSE(notchZoneContains(hot, {617.9, 10}));
}

TEST(WindowCenteringTest, CentresInTheVisibleFrameRoundingHalvesAwayFromZero)
{
    EXPECT_EQ(centeredOrigin(kVisible, QSizeF(1120, 670)), QPoint(160, 128));   // 127.5 rounds up
    EXPECT_EQ(centeredOrigin(QRectF(-1281, 0, 1280, 1024), QSizeF(1120, 670)), QPoint(-1201, 177));
}

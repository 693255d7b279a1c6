/*
 * Pins down the geometry of the shop's backdrop, flakes and lights, as plain numbers without
 * painting anything. Flakes come from a repeatable generator, and their place and opacity follow
 * from the elapsed time and the area's size. The lights depend on the width alone.
 */
#include "shop/fairy_lights.h"
#include "shop/snow_flakes.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

TEST(SnowFlakes, MadeTheSameWayEveryTime)
{
    const QList<FlakeSpec> flakes = SnowFlakes::make(30);
    ASSERT_EQ(flakes.size(), 30);
    EXPECT_EQ(flakes, SnowFlakes::make(30));
    EXPECT_TRUE(SnowFlakes::make(0).isEmpty());
    const QString glyphs[] = {QString::fromUtf8("❄"), QString::fromUtf8("❅"), QString::fromUtf8("❆")};
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(flakes[i].glyph, glyphs[i % 3]) << i;

    struct First { double x, phase, size, drift, speed, opacity; };
    // Drift follows from phase as (phase - 0.5) * 44: phase 0.07 gives -18.92 and phase 0.89 gives
    // 17.16.
    const First first[] = {{0.19, 0.07, 9.76, -18.92, 0.045, 0.28},
                           {0.92, 0.48, 17.6, -0.88, 0.072, 0.52},
                           {0.65, 0.89, 22.25, 17.16, 0.1, 0.34}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(flakes[i].xFrac, first[i].x, 1e-9);
        EXPECT_NEAR(flakes[i].phase, first[i].phase, 1e-9);
        EXPECT_NEAR(flakes[i].size, first[i].size, 1e-9);
        EXPECT_NEAR(flakes[i].drift, first[i].drift, 1e-9);
        EXPECT_EQ(flakes[i].speed, first[i].speed);
        EXPECT_EQ(flakes[i].opacity, first[i].opacity);
    }
}

TEST(SnowFlakes, FadeInFallAndFadeOut)
{
    FlakeSpec f = SnowFlakes::make(1).first();
    // With phase 0, time 0 is the start of the fall and 0.5 / speed is its middle.
    f.phase = 0;
    f.opacity = 0.5;
    // Opacity rises over the first 0.12 of the fall, holds until 0.85 and drops to nothing over
    // the last 0.15. Both 0.06 and 0.925 are half-way along a ramp, so 0.5 becomes 0.25.
    for (const auto& [p, alpha] : {std::pair{0.0, 0.0}, {0.06, 0.25}, {0.12, 0.5}, {0.5, 0.5}, {0.85, 0.5},
                                   {0.925, 0.25}, {0.999, 0.5 * 0.001 / 0.15}}) {
        EXPECT_NEAR(SnowFlakes::alphaAt(f, p), alpha, 1e-9) << p;
    }
    // At progress 0 the flake is 20 points above the top, at its home x.
    const FlakeFrame top = SnowFlakes::at(f, 0, 1000, 600);
    EXPECT_NEAR(top.centre.y(), -20, 1e-9);
    EXPECT_NEAR(top.centre.x(), f.xFrac * 1000, 1e-9);
    // Half a fall later it is half-way down, swayed back to its home x.
    const FlakeFrame mid = SnowFlakes::at(f, 0.5 / f.speed, 1000, 600);
    // The fall is 40 longer than the height of 600, 20 beyond each edge, so its middle is at 300.
    EXPECT_NEAR(mid.centre.y(), 640 * 0.5 - 20, 1e-6);
    EXPECT_NEAR(mid.centre.x(), f.xFrac * 1000, 1e-6);
    // A flake with phase 0.5 never sways.
    FlakeSpec still = f;
    still.phase = 0.5;
    // Changing the phase does not update the drift, so it is worked out again here and becomes 0.
    still.drift = (still.phase - 0.5) * 44;
    EXPECT_NEAR(SnowFlakes::at(still, 3.3, 1000, 600).centre.x(), still.xFrac * 1000, 1e-9);
}

TEST(FairyLights, WireAndBulbsFollowTheWidth)
{
    // Horizontal places scale with the width while heights stay fixed: at 400 the first bulb is at
    // x 40 and the last at 364.
    for (double w : {400.0, 1120.0, 1920.0}) {
        const QPainterPath wire = FairyLights::wirePath(w);
        EXPECT_EQ(wire.pointAtPercent(0), QPointF(0, 4));
        EXPECT_NEAR(wire.pointAtPercent(1).x(), w, 1e-6);
        EXPECT_NEAR(wire.pointAtPercent(1).y(), 6, 1e-6);
        const QList<QPointF> bulbs = FairyLights::bulbCentres(w);
        ASSERT_EQ(bulbs.size(), 6);
        EXPECT_NEAR(bulbs[0].x(), 0.1 * w, 1e-9);
        EXPECT_EQ(bulbs[0].y(), 22);
        EXPECT_NEAR(bulbs[5].x(), 0.91 * w, 1e-9);
    }
}

} // namespace

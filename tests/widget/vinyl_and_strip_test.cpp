/*
 * Checks the record's sizes, offsets and spin step, and the text choice for the compact strip's
 * second line. The functions under test are called directly with plain values, so no widget is
 * created and no timer runs.
 */
#include "model/track_info.h"
#include "widget/compact_theme_view.h"
#include "widget/vinyl_metrics.h"

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::VinylMetrics;
using WidgetMetrics::SizeClass;

TEST(VinylMetricsTest, SizesAndOffsetsScaleWithTheSize)
{
    // The expected values share one factor per size: 241.2 = 180 x 1.34 and 117.92 = 88 x 1.34
    // here, 194.4 = 180 x 1.08 and 64.8 = 60 x 1.08 for the next.
    const Metrics large = metrics(WidgetMetrics::sizeFromRaw(QStringLiteral("L")));
    EXPECT_NEAR(large.diameter, 241.2, 1e-9);
    EXPECT_NEAR(large.trailingPadding, 101.84, 1e-9);
    EXPECT_NEAR(recordOffset(false, true, large.scale), 117.92, 1e-9);
    const Metrics other = metrics(WidgetMetrics::sizeFromRaw(QStringLiteral("XXL")));
    EXPECT_NEAR(other.diameter, 194.4, 1e-9);
    EXPECT_NEAR(recordOffset(true, true, other.scale), 51.84, 1e-9);   // flipping fast wins over playing
    EXPECT_NEAR(recordOffset(false, false, other.scale), 64.8, 1e-9);
    EXPECT_NEAR(metrics(SizeClass::small).diameter, 151.2, 1e-9);
}

TEST(VinylMetricsTest, SpinTurnsOnlyWhilePlayingAndWraps)
{
    EXPECT_DOUBLE_EQ(spinTick(10, true, false), 11.2);
    EXPECT_DOUBLE_EQ(spinTick(10, false, false), 10);
    EXPECT_DOUBLE_EQ(spinTick(10, true, true), 10);   // stops during a fast flip, keeps its angle
    // A tick adds 1.2 degrees: 359.5 + 1.2 = 360.7, which wraps to 0.7.
    EXPECT_NEAR(spinTick(359.5, true, false), 0.7, 1e-9);
}

TEST(CompactStripTest, SecondLineShowsLyricThenArtistUnlessControlsShow)
{
    TrackInfo track;
    track.artist = QStringLiteral("Artist");
    EXPECT_EQ(CompactThemeView::secondLineText(track, false, false), QStringLiteral("Artist"));
    track.syncedLyrics = {{0, 0, QStringLiteral("line")}};
    EXPECT_EQ(CompactThemeView::secondLineText(track, false, false), QStringLiteral("line"));
    // Either flag alone suppresses the line, even with a lyric at hand, and the result is nullopt
    // rather than an empty string.
    EXPECT_EQ(CompactThemeView::secondLineText(track, true, false), std::nullopt);
    EXPECT_EQ(CompactThemeView::secondLineText(track, false, true), std::nullopt);
}

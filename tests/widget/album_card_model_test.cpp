/*
 * Checks the decisions behind the album card without building a widget: which overlays show, which
 * palette applies, what the info line says, how round the cover is and which equalizer style comes
 * next. Plain values go in and plain values come out, and the tests share no state.
 */
#include "model/track_info.h"
#include "widget/album_card_model.h"

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::AlbumCardModel;

TEST(AlbumCardModelTest, OverlayVisibilityByHoverAndRapidFlip)
{
    struct Case {
        bool hovered, rapid;
        OverlayVisibility expected;
    };
    // A rapid flip outranks hover: both rapid rows expect the same result. The capsule and the
    // controls are never shown together, and the quick menu needs hover without a rapid flip.
    const QList<Case> cases = {
        {false, false, {.progressCapsule = true, .controls = false, .quickMenu = false}},
        {true, false, {.progressCapsule = false, .controls = true, .quickMenu = true}},
        {false, true, {.progressCapsule = false, .controls = true, .quickMenu = false}},
        {true, true, {.progressCapsule = false, .controls = true, .quickMenu = false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overlayVisibility(c.hovered, c.rapid), c.expected) << c.hovered << c.rapid;
}

TEST(AlbumCardModelTest, BackdropChoosesPaletteOverSystemScheme)
{
    // The first two backdrops decide against the system flag passed with them; the other names
    // follow the flag.
    EXPECT_TRUE(isDarkBackdrop(QStringLiteral("暗夜玻璃"), false));
    EXPECT_FALSE(isDarkBackdrop(QStringLiteral("毛玻璃卡片"), true));
    EXPECT_TRUE(isDarkBackdrop(QStringLiteral("纯透明悬浮"), true));
    EXPECT_FALSE(isDarkBackdrop(QStringLiteral("纯透明悬浮"), false));
    EXPECT_TRUE(isDarkBackdrop(QStringLiteral("anything"), true));
    EXPECT_EQ(palette(true).title, QColor(0xF8, 0xFA, 0xFC));
    EXPECT_EQ(palette(false).title, QColor(0x0F, 0x17, 0x2A));
}

TEST(AlbumCardModelTest, InfoLineFollowsSyncedLyricsOnly)
{
    TrackInfo track;
    track.title = QStringLiteral("Title");
    EXPECT_EQ(infoLine(track), QStringLiteral("♪ Title"));
    track.lyrics = {QStringLiteral("plain")};
    track.duration = 100;
    EXPECT_EQ(infoLine(track), QStringLiteral("♪ Title"));   // plain lines never show here
    track.syncedLyrics = {{0, 12, QStringLiteral("first")}, {1, 20, QStringLiteral("second")}};
    EXPECT_EQ(infoLine(track), QStringLiteral("♪ first"));   // before the first line
    // 19.8 + 0.25 = 20.05, just past the second line's start at 20; without the lead the first
    // line would still show.
    track.position = 19.8;
    EXPECT_EQ(infoLine(track), QStringLiteral("♪ second"));  // 0.25 s ahead
}

TEST(AlbumCardModelTest, CornerRadiusIsCappedAtQuarterSide)
{
    EXPECT_DOUBLE_EQ(coverCornerRadius(216, 30), 30);
    // A quarter of 216 is 54, so 80 is cut down while 30 passes. For a side of 56 the cap is 14,
    // and negative radii become 0.
    EXPECT_DOUBLE_EQ(coverCornerRadius(216, 80), 54);
    EXPECT_DOUBLE_EQ(coverCornerRadius(56, 16), 14);
    EXPECT_DOUBLE_EQ(coverCornerRadius(216, 0), 0);
    EXPECT_DOUBLE_EQ(coverCornerRadius(216, -4), 0);
}

TEST(AlbumCardModelTest, EqualizerTapTogglesStyleAndNamesIt)
{
    EXPECT_EQ(eqStyleFromRaw(QStringLiteral("极简天蓝波形")), EqualizerStyle::monochrome);
    EXPECT_EQ(eqStyleFromRaw(QStringLiteral("红黄绿 MP3 波形")), EqualizerStyle::classicMP3);
    // An unknown stored value falls back to classicMP3 and is not an error.
    EXPECT_EQ(eqStyleFromRaw(QStringLiteral("junk")), EqualizerStyle::classicMP3);
    EXPECT_EQ(nextEqStyle(EqualizerStyle::classicMP3), EqualizerStyle::monochrome);
    EXPECT_EQ(nextEqStyle(EqualizerStyle::monochrome), EqualizerStyle::classicMP3);
    EXPECT_EQ(eqHudText(EqualizerStyle::monochrome), QStringLiteral("波形：极简天蓝波形"));
    EXPECT_EQ(eqHudText(EqualizerStyle::classicMP3), QStringLiteral("波形：红黄绿 MP3 波形"));
}

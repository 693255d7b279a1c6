/*
 * Checks the values computed for the two faces of a turning card and for the text on its back. The
 * tests call static functions with plain inputs and compare the results, so they need no window,
 * event loop or shared fixture and can run in any order.
 */
#include "model/track_info.h"
#include "widget/card_back_model.h"
#include "widget/card_flip_model.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(CardFlipModelTest, FaceAngleAndOpacityFromSpringProgress)
{
    // Rows below are filled by position, so the field order here must match them.
    struct Case {
        double progress;
        double frontAngle, frontOpacity;
        bool frontVisible;
        double backAngle, backOpacity;
        bool backVisible;
    };
    const QList<Case> cases = {
        {0, 0, 1, true, -180, 0, false},
        {0.25, 45, 0.75, true, -135, 0.25, false},   // the back still faces away
        {0.75, 135, 0.25, false, -45, 0.75, true},
        {1, 180, 0, false, 0, 1, true},
        // The spring overshoots a little: angles follow, opacities stay in range.
        {1.02, 183.6, 0, false, 3.6, 1, true},
        {-0.02, -3.6, 1, true, -183.6, 0, false},
    };
    for (const Case& c : cases) {
        const auto poses = CardFlipModel::posesAt(c.progress);
        // Products such as 1.02 * 180 are not exact in binary, hence the tolerance; the streamed
        // progress names the failing row.
        EXPECT_NEAR(poses.front.angleDegrees, c.frontAngle, 1e-9) << c.progress;
        EXPECT_NEAR(poses.front.opacity, c.frontOpacity, 1e-9) << c.progress;
        EXPECT_EQ(poses.front.visible, c.frontVisible) << c.progress;
        EXPECT_NEAR(poses.back.angleDegrees, c.backAngle, 1e-9) << c.progress;
        EXPECT_NEAR(poses.back.opacity, c.backOpacity, 1e-9) << c.progress;
        EXPECT_EQ(poses.back.visible, c.backVisible) << c.progress;
    }
    // Edge-on at the middle: neither face is drawn.
    const auto middle = CardFlipModel::posesAt(0.5);
    EXPECT_FALSE(middle.front.visible);
    EXPECT_FALSE(middle.back.visible);
}

TEST(CardFlipModelTest, FlipSoundPlaysAtSeventyPercent)
{
    EXPECT_FLOAT_EQ(CardFlipModel::flipSoundVolume(1.0), 0.7f);
    // The volume scales with the input: 0.78 * 0.7 = 0.546.
    EXPECT_FLOAT_EQ(CardFlipModel::flipSoundVolume(0.78), 0.546f);
    EXPECT_FLOAT_EQ(CardFlipModel::flipSoundVolume(0), 0.f);
}

TEST(CardBackModelTest, MetaLineKeepsSeparatorsOfEmptyParts)
{
    TrackInfo track;
    track.artist = QStringLiteral("A");
    track.genre = QStringLiteral("G");
    // The empty year still keeps its place, leaving two separators in a row.
    EXPECT_EQ(CardBackModel::metaLine(track), QStringLiteral("A ·  · G"));
    track.year = QStringLiteral("1984");
    EXPECT_EQ(CardBackModel::metaLine(track), QStringLiteral("A · 1984 · G"));
}

TEST(CardBackModelTest, HotCommentBoxOnlyForNonBlankComments)
{
    EXPECT_FALSE(CardBackModel::hotCommentText(QString()));
    // The last character is a full-width space, which must count as blank too.
    EXPECT_FALSE(CardBackModel::hotCommentText(QStringLiteral(" \n\t　")));
    // Blanks around real text are kept, not trimmed.
    EXPECT_EQ(CardBackModel::hotCommentText(QStringLiteral(" 好听 ")), QStringLiteral("「 好听 」"));
}

TEST(CardBackModelTest, RowStyles)
{
    using CardBackModel::RowKind;
    using CardBackModel::RowStyle;
    // The parentheses keep the macro from splitting the braced values at their commas.
    EXPECT_EQ(CardBackModel::rowStyle(RowKind::synced, true), (RowStyle{13, true, 1}));
    EXPECT_EQ(CardBackModel::rowStyle(RowKind::synced, false), (RowStyle{11.5, false, 0.45}));
    EXPECT_EQ(CardBackModel::rowStyle(RowKind::plain, true), (RowStyle{12.5, true, 1}));
    EXPECT_EQ(CardBackModel::rowStyle(RowKind::plain, false), (RowStyle{11.5, false, 0.55}));
}

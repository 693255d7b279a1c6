/*
 * Checks the onboarding's plain rules without widgets or a fixture: which page the empty stage
 * shows, where each preview card stands on the ring, how captions and times read, and how seeks
 * and swipes turn into values. The functions under test get everything they need as arguments, so
 * the tests are independent of each other and mostly compare tables of inputs with exact results.
 */
#include "model/time_text.h"
#include "onboarding/empty_stage_page.h"
#include "onboarding/preview_carousel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace halvane;

namespace {

// The inputs are ranked: loading beats syncing, syncing beats tracks, and the step counts once all
// three are false. The labs flag matters last, choosing between the two pages of the second step.
TEST(EmptyStagePageChoice, LoadFirstThenSyncThenTracksThenTheOnboardingStep)
{
    struct Case {
        bool loading;
        bool syncing;
        bool tracks;
        int step;
        bool labs;
        EmptyStagePage page;
    };
    // Several rows set more than one input on purpose, to pin the order of the checks. With
    // loading and syncing both true at step 2 with labs on, the answer is still the loading page.
    const Case cases[] = {
        {true, false, false, 1, false, EmptyStagePage::loading},   // no onboarding before the library is read
        {true, true, false, 2, true, EmptyStagePage::loading},
        {false, true, true, 2, false, EmptyStagePage::syncing},    // a sync hides the no-match notice too
        {false, true, false, 1, true, EmptyStagePage::syncing},
        {false, false, true, 2, true, EmptyStagePage::noMatch},    // no onboarding while the library has tracks
        {false, false, true, 1, false, EmptyStagePage::noMatch},
        {false, false, false, 1, false, EmptyStagePage::preview},
        {false, false, false, 1, true, EmptyStagePage::preview},
        {false, false, false, 2, false, EmptyStagePage::appleMusicGuide},
        {false, false, false, 2, true, EmptyStagePage::platformChooser},
        {false, false, false, 0, false, EmptyStagePage::appleMusicGuide},   // any step but 1 is the second one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseEmptyStagePage(c.loading, c.syncing, c.tracks, c.step, c.labs), c.page)
            << c.loading << c.syncing << c.tracks << c.step << c.labs;
    }
}

// The distance is index minus selected, taken the short way round the ring of 8. Selected 0 and
// index 7 give 7, which becomes -1; selected 7 and index 0 give -7, which becomes 1.
TEST(PreviewCarouselPlacement, RingOfEightKeepsEveryCardOnTheShorterSide)
{
    struct Case {
        int selected;
        int index;
        // Signed distance from the selected card, positive to the right. The offset has the same
        // sign and the rotation the opposite one.
        int steps;
        double offset;
        double rotation;
        double scale;
        double opacity;
        int z;
    };
    // Offset, rotation and scale stop changing at two steps, while opacity reaches 0 at three and
    // z is 10 minus the distance. Four steps are equally far both ways, so the raw sign decides:
    // from 0 to 4 is 4, from 4 to 0 is -4.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1.0, 1.0, 10},
        {0, 1, 1, 175, -44, 0.84, 0.88, 9},
        {0, 7, -1, -175, 44, 0.84, 0.88, 9},
        {0, 2, 2, 262, -48, 0.72, 0.48, 8},
        {0, 5, -3, -262, 48, 0.72, 0.0, 7},
        {0, 4, 4, 262, -48, 0.72, 0.0, 6},     // laid out, invisible
        {7, 0, 1, 175, -44, 0.84, 0.88, 9},    // past the end wraps to the right
        {3, 7, 4, 262, -48, 0.72, 0.0, 6},
        {4, 0, -4, -262, 48, 0.72, 0.0, 6},
    };
    for (const Case& c : cases) {
        const PreviewCarousel::Placement p = PreviewCarousel::placement(c.index, c.selected, 8, false);
        EXPECT_EQ(p.offsetSteps, c.steps) << c.selected << "/" << c.index;
        EXPECT_DOUBLE_EQ(p.offsetX, c.offset) << c.selected << "/" << c.index;
        EXPECT_DOUBLE_EQ(p.rotationY, c.rotation) << c.selected << "/" << c.index;
        EXPECT_DOUBLE_EQ(p.scale, c.scale) << c.selected << "/" << c.index;
        EXPECT_DOUBLE_EQ(p.opacity, c.opacity) << c.selected << "/" << c.index;
        EXPECT_EQ(p.zIndex, c.z) << c.selected << "/" << c.index;
    }
    // The last flag enlarges the selected card from 1.0 to 1.04 and leaves its neighbour at 0.84.
    EXPECT_DOUBLE_EQ(PreviewCarousel::placement(2, 2, 8, true).scale, 1.04);
    EXPECT_DOUBLE_EQ(PreviewCarousel::placement(3, 2, 8, true).scale, 0.84);
}

TEST(PreviewCarouselPlacement, HalfwayBetweenTwoAlbumsBlendsTheirRows)
{
    // Position 0.5 is half a step left of card 1, so each value is the mean of the rows for 0 and
    // 1: 175 / 2 is 87.5, -44 / 2 is -22, and 1.0 and 0.88 give 0.94.
    const PreviewCarousel::Placement p = PreviewCarousel::placementAt(0.5, 1, 8, 1.0);
    EXPECT_DOUBLE_EQ(p.offsetX, 87.5);
    EXPECT_DOUBLE_EQ(p.rotationY, -22);
    EXPECT_DOUBLE_EQ(p.opacity, 0.94);
    // An unwrapped position past the end lands on the same ring.
    const PreviewCarousel::Placement wrapped = PreviewCarousel::placementAt(8 + 7, 0, 8, 1.0);
    // Position 15 is 7 on the ring of 8, and card 0 stands one step to its right, hence the full
    // 175.
    EXPECT_DOUBLE_EQ(wrapped.offsetX, 175);
}

TEST(PreviewCarouselTexts, CaptionAndTimes)
{
    // The index counts from 0 and the caption from 1. Markup characters in the title come through
    // unchanged.
    EXPECT_EQ(PreviewCarousel::captionLine(QStringLiteral("A&B <i>"), 0, 8),
              QStringLiteral("A&B <i> · 试听专辑 第 1 / 8 张"));
    EXPECT_EQ(PreviewCarousel::captionLine(QStringLiteral("X"), 7, 8), QStringLiteral("X · 试听专辑 第 8 / 8 张"));
    // Fractions are cut, not rounded, so 9.99 reads 0:09. Negative, NaN and infinite times read
    // 0:00; the last two must be caught before any conversion to an integer, which C++ leaves
    // undefined for them.
    const std::pair<double, const char*> times[] = {
        {0, "0:00"}, {9.99, "0:09"}, {30, "0:30"}, {61.5, "1:01"}, {600, "10:00"},
        {-1, "0:00"}, {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(formatTime(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(PreviewCarouselGestures, SeekFractionAndSwipeThreshold)
{
    // The position divided by the width gives the share of the duration: 150 / 600 of 30 is 7.5.
    // Points outside the bar are held to its ends, so -20 gives 0 and 900 gives 30.
    EXPECT_DOUBLE_EQ(PreviewCarousel::seekSeconds(150, 600, 30), 7.5);
    EXPECT_DOUBLE_EQ(PreviewCarousel::seekSeconds(-20, 600, 30), 0);
    EXPECT_DOUBLE_EQ(PreviewCarousel::seekSeconds(900, 600, 30), 30);
    EXPECT_DOUBLE_EQ(PreviewCarousel::seekSeconds(300, 600, 0), 0);    // no duration: position 0
    EXPECT_DOUBLE_EQ(PreviewCarousel::seekSeconds(0.5, 1, 30), 15);    // a bar of 1 point: x itself

    EXPECT_DOUBLE_EQ(playbackProgress(15, 30), 0.5);
    // 45 / 30 would be 1.5 and is capped at 1; a duration of 0 gives 0 instead of a division by
    // zero.
    EXPECT_DOUBLE_EQ(playbackProgress(45, 30), 1);
    EXPECT_DOUBLE_EQ(playbackProgress(5, 0), 0);

    // The threshold is the same both ways: 24 does nothing and 25 turns exactly one album, with
    // the sign reversed.
    EXPECT_EQ(PreviewCarousel::swipeStep(-24), 0);
    EXPECT_EQ(PreviewCarousel::swipeStep(24), 0);
    EXPECT_EQ(PreviewCarousel::swipeStep(-25), 1);    // to the left: the next album
    EXPECT_EQ(PreviewCarousel::swipeStep(25), -1);
}

} // namespace

/*
 * Fixes the numbers behind the stage: which cards are in view, how each is placed and drawn, and
 * what a tap on one does. The functions under test take plain values and return plain values, so
 * the tests are tables and direct calls with no widget. Cards are addressed by their signed
 * distance from the centre, and that distance drives pose, stacking and role.
 */
#include "shop/stage_layout.h"

#include "support/ui/fake_shop_view_services.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

TEST(StageLayout, VisibleWindowClampsTheCentreAndKeepsFiveEachSide)
{
    struct Row { int selected, count, center, lower, upper; };
    // Bounds are inclusive and cut at the ends of the shelf: 10 of 20 shows 5 to 15, eleven cards,
    // while 19 shows only 14 to 19. A selection outside the shelf is clamped first, so 99 becomes
    // 19 and -3 becomes 0.
    const Row rows[] = {
        {0, 1, 0, 0, 0}, {0, 20, 0, 0, 5}, {19, 20, 19, 14, 19}, {10, 20, 10, 5, 15},
        {99, 20, 19, 14, 19}, {-3, 20, 0, 0, 5},
    };
    for (const Row& r : rows) {
        const stage::Window w = stage::visibleWindow(r.selected, r.count);
        EXPECT_EQ(w.center, r.center) << r.selected;
        EXPECT_EQ(w.lower, r.lower) << r.selected;
        EXPECT_EQ(w.upper, r.upper) << r.selected;
        EXPECT_LE(w.count(), 11);
    }
    EXPECT_TRUE(stage::visibleWindow(3, 0).isEmpty());

    const stage::Window one = stage::visibleWindow(0, 1);
    EXPECT_TRUE(stage::previousArrowDisabled(one));
    // The next arrow also needs the record count, since the window alone does not tell whether its
    // centre is the last record. A single record is first and last at once, so both arrows are
    // off.
    EXPECT_TRUE(stage::nextArrowDisabled(one, 1));
    const stage::Window last = stage::visibleWindow(19, 20);
    EXPECT_FALSE(stage::previousArrowDisabled(last));
    EXPECT_TRUE(stage::nextArrowDisabled(last, 20));
}

TEST(StageLayout, SideCardsFanOutAndFade)
{
    // Scale drops by 0.04 a card and stops at 0.76, where the fifth would reach 0.72. Opacity
    // drops by 0.16 and stops at 0.24 instead of 0.10. The x offset has no limit here and grows by
    // 76 a card.
    const double scales[] = {0.88, 0.84, 0.80, 0.76, 0.76};
    const double xs[] = {178, 254, 330, 406, 482};
    const double opacities[] = {0.74, 0.58, 0.42, 0.26, 0.24};
    for (int a = 1; a <= 5; ++a) {
        // Both sides share scale, opacity, height and stacking; only x and the angle change sign.
        for (int sign : {-1, 1}) {
            const stage::Pose p = stage::cardPose(sign * a, false);
            EXPECT_NEAR(p.scale, scales[a - 1], 1e-9) << a;
            EXPECT_NEAR(p.x, sign * xs[a - 1], 1e-9) << a;
            EXPECT_NEAR(p.opacity, opacities[a - 1], 1e-9) << a;
            EXPECT_EQ(p.y, 8);
            EXPECT_EQ(p.angle, -54 * sign);
            EXPECT_EQ(stage::cardZ(sign * a), 100 - a);
        }
    }
    EXPECT_EQ(stage::cardPose(0, false), (stage::Pose{1.04, 0, -10, 0, 1}));
    // With the flag set, the centre card grows from 1.04 to 1.06 and its offset goes from -10 to
    // -13.
    EXPECT_EQ(stage::cardPose(0, true), (stage::Pose{1.06, 0, -13, 0, 1}));
    // The starting pose is worked out from the resting one: card -2 rests at x -254 and starts 460
    // further right, at 206, fully transparent.
    const stage::Pose entrance = stage::entrancePose(stage::cardPose(-2, false));
    EXPECT_EQ(entrance.angle, -56);
    EXPECT_EQ(entrance.x, -254 + 460);
    EXPECT_EQ(entrance.opacity, 0);
    EXPECT_NEAR(stage::entranceDelaySeconds(3), 0.084, 1e-12);
}

TEST(StageLayout, RolesPickTheirBorderAndShadow)
{
    EXPECT_EQ(stage::cardRole(0, true), stage::Role::centerPlaying);
    EXPECT_EQ(stage::cardRole(0, false), stage::Role::center);
    // The playing flag counts only at distance 0; a side card stays a side card.
    EXPECT_EQ(stage::cardRole(-1, true), stage::Role::side);
    const stage::Look playing = stage::cardLook(stage::Role::centerPlaying);
    // rgb() leaves out the alpha value, so only the colour itself is compared.
    EXPECT_EQ(playing.border.rgb(), QColor(0xFF, 0x4B, 0x5C).rgb());
    EXPECT_EQ(playing.borderWidth, 1.8);
    EXPECT_EQ(playing.shadowRadius, 32);
    EXPECT_EQ(stage::cardLook(stage::Role::side).shadowOffsetY, 10);
}

TEST(StageLayout, BadgeOnlyOnACentreRecordOfSeveralTracks)
{
    const RecordAlbumItem twelve = test::makeRecords(1, 12).first();
    const RecordAlbumItem single = test::makeRecords(1, 1).first();
    EXPECT_EQ(stage::badgeText(twelve, true), QString::fromUtf8("12 首"));
    // Two conditions must both hold: the card is at the centre, and the record has more than one
    // track.
    EXPECT_EQ(stage::badgeText(twelve, false), std::nullopt);
    EXPECT_EQ(stage::badgeText(single, true), std::nullopt);
}

TEST(StageLayout, TapOpensPlaysOrSteps)
{
    using K = stage::TapAction::Kind;
    EXPECT_EQ(stage::tapAction(4, 4, true, true), (stage::TapAction{K::openNowPlaying, 0}));
    EXPECT_EQ(stage::tapAction(4, 4, true, false), (stage::TapAction{K::playAndOpen, 0}));
    EXPECT_EQ(stage::tapAction(4, 4, false, true), (stage::TapAction{K::playAndOpen, 0}));
    // A tap off the centre gives the tapped index minus the centre: 1 - 4 = -3. At the centre,
    // playback is started unless both flags are true.
    EXPECT_EQ(stage::tapAction(1, 4, true, true), (stage::TapAction{K::step, -3}));

    // The second of three records, with id r1 and tracks r1-t0 and r1-t1. It counts as playing
    // when either the record id or one of its track ids matches.
    const RecordAlbumItem record = test::makeRecords(3, 2).at(1);
    EXPECT_TRUE(stage::recordCountsAsPlaying(record, QStringLiteral("r1"), std::nullopt));
    EXPECT_TRUE(stage::recordCountsAsPlaying(record, QStringLiteral("other"), QStringLiteral("r1-t1")));
    EXPECT_FALSE(stage::recordCountsAsPlaying(record, std::nullopt, QStringLiteral("r2-t0")));
    EXPECT_TRUE(stage::cardIsPlaying(record, QStringLiteral("r1-t0"), true));
    EXPECT_FALSE(stage::cardIsPlaying(record, QStringLiteral("r1-t0"), false));
}

TEST(StageLayout, GenreMenuListsEveryShelfButAllAndChecksTheRecordsOwn)
{
    const QList<stage::GenreMenuRow> rows = stage::genreMenuRows(GenreShelf::folk);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.first().genre, GenreShelf::rock);
    EXPECT_EQ(rows.last().genre, GenreShelf::ambient);
    EXPECT_EQ(rows.at(4).text, QString::fromUtf8("民谣"));
    EXPECT_EQ(std::count_if(rows.cbegin(), rows.cend(), [](const auto& r) { return r.checked; }), 1);
    EXPECT_TRUE(rows.at(4).checked);
    // The "all" shelf has no row of its own, so nothing can be checked.
    const QList<stage::GenreMenuRow> none = stage::genreMenuRows(GenreShelf::all);
    EXPECT_EQ(std::count_if(none.cbegin(), none.cend(), [](const auto& r) { return r.checked; }), 0);
}

TEST(StageLayout, FloorLineSitsBelowTheCentre)
{
    // 560 and 250 are the middle of the stage. The line is 740 wide, so it starts 370 to the left,
    // and the 0.5 centres its height of 1 on a point 166 below the middle.
    EXPECT_EQ(stage::floorLineRect(QSizeF(1120, 500)), QRectF(560 - 370, 250 + 166 - 0.5, 740, 1));
    // 576 is 72 percent of 800. The same share of 1120 would be 806.4, so the wider stage above is
    // held at 740.
    EXPECT_EQ(stage::floorLineRect(QSizeF(800, 500)).width(), 576);
}

} // namespace

/*
 * Checks the pure rules behind the transport bar and the now-playing page by calling free
 * functions with literal inputs and comparing the text, index, mode or number that comes back. The
 * tests share nothing but two constants, so their order does not matter. Many cases sit on an
 * edge: an index past the end, a count of zero, a NaN or infinite time, an empty shelf. Button and
 * label texts are compared whole, so a change of wording, spacing or punctuation in the rules has
 * to be made here as well.
 */
#include "shop/now_playing_rules.h"
#include "shop/transport_rules.h"
#include "ui_kit/readable_color.h"

#include "fake_transport_services.h"
#include "support/ui/fake_shop_view_services.h"

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;
using namespace halvane::TransportRules;

namespace {

// NaN compares false with every number, itself included, so a plain range check can let it slip
// through. The cases that use it pin a definite result.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(TransportRules, CaptionFormFollowsTheControllersLyrics)
{
    TrackInfo withLyrics;
    withLyrics.syncedLyrics = test::lyricLines({0, 5});
    EXPECT_TRUE(isPlayingWithLyrics(true, withLyrics));
    EXPECT_FALSE(isPlayingWithLyrics(false, withLyrics));   // paused: the record caption
    EXPECT_FALSE(isPlayingWithLyrics(true, TrackInfo{}));   // no synced lines
    EXPECT_EQ(captionForm(true, false), CaptionForm::lyricStrip);   // lyrics win even without a record
    EXPECT_EQ(captionForm(false, true), CaptionForm::record);
    EXPECT_EQ(captionForm(false, false), CaptionForm::empty);
}

TEST(TransportRules, ShelfAndTrackPositionTexts)
{
    // The index counts from 0 and the text from 1, so 3 reads as 4. Index 57 would read 58 and is
    // capped at the count.
    EXPECT_EQ(shelfPositionText(3, 40), QStringLiteral(" · 第 4 / 40 张"));
    EXPECT_EQ(shelfPositionText(57, 40), QStringLiteral(" · 第 40 / 40 张"));   // an index past the shelf
    struct Case {
        bool current;
        int count;
        int index;
        const char* text;
    };
    // Index 2 reads as 3, while 12 and 30 would read 13 and 31 and are both capped at 12. A record
    // with one track, or one that is not current, gets an empty text.
    for (const Case& c : {Case{true, 12, 2, " · 曲目 3/12"}, Case{true, 12, 12, " · 曲目 12/12"},
                          Case{true, 12, 30, " · 曲目 12/12"}, Case{true, 1, 0, ""}, Case{false, 12, 2, ""}})
        EXPECT_EQ(trackProgressText(c.current, c.count, c.index), QString::fromUtf8(c.text)) << c.count << " " << c.index;
}

TEST(TransportRules, CaptionLineUsesThePositionWithoutLead)
{
    TrackInfo track;
    track.syncedLyrics = test::lyricLines({5, 10, 20});
    for (const auto& [position, line] : QList<std::pair<double, int>>{{0.0, 0}, {9.9, 0}, {10.0, 1}, {kNan, 0}, {25.0, 2}}) {
        track.position = position;
        EXPECT_EQ(captionLyricIndex(track), line) << position;
    }
}

TEST(TransportRules, SeekTargetsAtBothEdgesAndNonsense)
{
    // The arguments are the pointer's x, the bar's width and the duration: 100 / 400 * 200 gives
    // 50. An x outside the bar is clamped to its nearer end, and a NaN x counts as the start.
    EXPECT_EQ(seekTarget(0, 400, 200), 0.0);
    EXPECT_EQ(seekTarget(-30, 400, 200), 0.0);
    EXPECT_EQ(seekTarget(100, 400, 200), 50.0);
    EXPECT_EQ(seekTarget(400, 400, 200), 200.0);
    EXPECT_EQ(seekTarget(999, 400, 200), 200.0);
    EXPECT_EQ(seekTarget(kNan, 400, 200), 0.0);
    // Without a usable width or duration there is no target at all. That must stay distinct from
    // 0.0, which is a real seek to the start.
    EXPECT_EQ(seekTarget(100, 400, 0), std::nullopt);
    EXPECT_EQ(seekTarget(100, 0, 200), std::nullopt);
    EXPECT_EQ(seekTarget(100, 400, kNan), std::nullopt);
    EXPECT_EQ(seekTarget(100, 400, kInf), std::nullopt);
}

TEST(TransportRules, OrderTogglesAndButtonLooks)
{
    using M = PlaybackOrderMode;
    // One mode value holds the order, so repeat-one and shuffle exclude each other. Toggling a
    // mode that is on returns to sequential, and toggling it from the other mode switches straight
    // over.
    EXPECT_EQ(toggledRepeatOne(M::sequential), M::repeatOne);
    EXPECT_EQ(toggledRepeatOne(M::repeatOne), M::sequential);
    EXPECT_EQ(toggledRepeatOne(M::shuffle), M::repeatOne);
    EXPECT_EQ(toggledShuffle(M::shuffle), M::sequential);
    EXPECT_EQ(toggledShuffle(M::repeatOne), M::shuffle);
    EXPECT_EQ(toggledShuffle(M::sequential), M::shuffle);

    const OrderButtonLook repeatInShuffle = repeatButtonLook(M::shuffle);
    EXPECT_EQ(repeatInShuffle.symbol, QStringLiteral("repeat"));
    // The resting grey still stands out at 3:1 where the shop is darkest.
    EXPECT_GE(contrastRatio(repeatInShuffle.color, QColor(0xF2, 0xE2, 0xE8)), 3.0);
    EXPECT_FALSE(repeatInShuffle.tinted);
    EXPECT_EQ(repeatInShuffle.toolTip, QStringLiteral("当前：按唱片架顺序连播（点击切换单曲循环）"));
    EXPECT_EQ(repeatButtonLook(M::repeatOne).symbol, QStringLiteral("repeat.1"));
    EXPECT_EQ(repeatButtonLook(M::repeatOne).toolTip, QStringLiteral("当前：单曲循环（点击切回顺序连播）"));
    // The tint marks the button that the current order belongs to: sequential lights the repeat
    // button, and shuffle lights the shuffle button and leaves repeat grey.
    EXPECT_TRUE(repeatButtonLook(M::sequential).tinted);
    EXPECT_TRUE(shuffleButtonLook(M::shuffle).tinted);
    EXPECT_EQ(shuffleButtonLook(M::shuffle).toolTip, QStringLiteral("当前：随机播放（点击切回顺序连播）"));
    EXPECT_FALSE(shuffleButtonLook(M::repeatOne).tinted);
    EXPECT_EQ(shuffleButtonLook(M::repeatOne).toolTip, QStringLiteral("切换为随机播放"));
}

TEST(TransportRules, RightLayerAndPopoverTexts)
{
    EXPECT_EQ(rightLayer(true, 1), RightLayer::backHint);   // even a single track on the page
    // With the flag off the track count decides: a single track needs no list, two are enough for
    // the button.
    EXPECT_EQ(rightLayer(false, 1), RightLayer::nothing);
    EXPECT_EQ(rightLayer(false, 2), RightLayer::albumTracksButton);
    EXPECT_EQ(albumTracksButtonText(12), QStringLiteral("专辑曲目 (12)"));
    // Rows count from 1 and are padded to two digits, so 8 gives 09 and 9 gives 10.
    EXPECT_EQ(popoverRowNumber(0), QStringLiteral("01"));
    EXPECT_EQ(popoverRowNumber(8), QStringLiteral("09"));
    EXPECT_EQ(popoverRowNumber(9), QStringLiteral("10"));
    RecordAlbumItem item = test::makeRecords(1, 12).first();
    EXPECT_EQ(popoverSummary(item), QStringLiteral("Artist 0 · 你收藏的 12 首"));
    EXPECT_EQ(equalizerStyle(QStringLiteral("极简天蓝波形")), EqualizerStyle::monochrome);
    // A style name that is not recognised still gives a style, classicMP3.
    EXPECT_EQ(equalizerStyle(QStringLiteral("anything")), EqualizerStyle::classicMP3);
}

TEST(NowPlayingRules, ItemFollowsAlbumThenTrackThenSelection)
{
    const QList<RecordAlbumItem> items = test::makeRecords(4, 2);
    // The ids count from 0, so this is r3. The album id below points at r1 and the track ids at
    // r2, so each result tells which rule chose it.
    const std::optional<RecordAlbumItem> selected = items.at(3);
    using NowPlayingRules::nowPlayingItem;
    EXPECT_EQ(nowPlayingItem(items, QStringLiteral("r1"), QStringLiteral("r2-t0"), selected)->id, QStringLiteral("r1"));
    // The album is filtered out, but its track is found in another entry.
    EXPECT_EQ(nowPlayingItem(items, QStringLiteral("gone"), QStringLiteral("r2-t1"), selected)->id, QStringLiteral("r2"));
    EXPECT_EQ(nowPlayingItem(items, QStringLiteral("gone"), QStringLiteral("gone-t"), selected)->id, QStringLiteral("r3"));
    EXPECT_FALSE(nowPlayingItem({}, std::nullopt, std::nullopt, std::nullopt));
}

TEST(NowPlayingRules, TitlesPositionsAndPills)
{
    const QList<RecordAlbumItem> items = test::makeRecords(5);
    TrackInfo live;
    live.title = QStringLiteral("Live");
    live.artist = QStringLiteral("Singer");
    using namespace NowPlayingRules;
    // With a source other than demo, the live title wins over the record's own.
    EXPECT_EQ(title(live, MusicSource::spotify, items.at(1)), QStringLiteral("Live"));
    EXPECT_EQ(title(live, MusicSource::demo, items.at(1)), QStringLiteral("Record 1"));   // demo: the shelf's
    EXPECT_EQ(subtitle(live, MusicSource::demo, items.at(1)), QStringLiteral("Artist 1"));
    // With neither a live title nor a record, the title falls back to the application's name while
    // the subtitle stays empty.
    EXPECT_EQ(title(TrackInfo{}, MusicSource::localFiles, std::nullopt), QStringLiteral("Halvane"));
    EXPECT_EQ(subtitle(TrackInfo{}, MusicSource::localFiles, std::nullopt), QString());

    // Positions count from 1: the record at index 2 is number 3. Without a record the last
    // argument is used as the index, so 1 gives 2, and 40 is capped at 5. An empty shelf gives 1,
    // not 0.
    EXPECT_EQ(position(items, items.at(2), 0), 3);
    EXPECT_EQ(position(items, std::nullopt, 1), 2);
    EXPECT_EQ(position(items, std::nullopt, 40), 5);
    EXPECT_EQ(position({}, std::nullopt, 7), 1);
    EXPECT_EQ(positionPillText(1, 0), QStringLiteral("第 1 / 1 张"));   // an empty shelf reads 1 of 1
    EXPECT_EQ(positionPillText(4, 40), QStringLiteral("第 4 / 40 张"));
}

TEST(NowPlayingRules, NeighbourCoversWrapAroundTheShelf)
{
    using NowPlayingRules::neighbourIndices;
    // The offsets from the given number are -2, 0 and +1, wrapped by the count. Since positions
    // count from 1, these are the indices of the cover before the record and of the two after it;
    // the record's own index, 0 here, is not in the list.
    EXPECT_EQ(neighbourIndices(1, 5), (QList<int>{4, 1, 2}));
    EXPECT_EQ(neighbourIndices(5, 5), (QList<int>{3, 0, 1}));
    EXPECT_EQ(neighbourIndices(1, 1), (QList<int>{0, 0, 0}));   // one record asked for three times
    // An empty shelf has to be answered before any wrapping, as there is no count to divide by.
    EXPECT_TRUE(neighbourIndices(1, 0).isEmpty());
}

TEST(NowPlayingRules, DiscAngleTabTitleAndRows)
{
    using namespace NowPlayingRules;
    // At 36 degrees a second, 2.5 s gives 90, and 12.5 s gives 450, which is reduced to 90. When
    // the flag is off the angle is 0, whatever the time.
    EXPECT_DOUBLE_EQ(discAngle(2.5, true), 90);
    EXPECT_DOUBLE_EQ(discAngle(12.5, true), 90);   // one turn every ten seconds
    EXPECT_DOUBLE_EQ(discAngle(12.5, false), 0);
    EXPECT_DOUBLE_EQ(discAngle(kNan, true), 0);
    EXPECT_EQ(tracksTabTitle(12), QStringLiteral("专辑曲目 (12)"));
    // A count of zero drops the brackets instead of showing (0).
    EXPECT_EQ(tracksTabTitle(0), QStringLiteral("专辑曲目"));

    RecordAlbumItem item = test::makeRecords(1, 2).first();
    // This is a copy, so the artist can be changed below without altering the record it is
    // compared with.
    LibraryTrack track = item.tracks.first();
    EXPECT_TRUE(isPlayingRow(track, track.id));
    EXPECT_FALSE(isPlayingRow(track, std::nullopt));
    track.artist = item.subtitle;
    EXPECT_FALSE(showsArtistLine(track, item));   // the album's artist is not repeated
    track.artist = QStringLiteral("Guest");
    EXPECT_TRUE(showsArtistLine(track, item));
    // An empty artist differs from the album's, yet it must not produce a blank line.
    track.artist.clear();
    EXPECT_FALSE(showsArtistLine(track, item));
}

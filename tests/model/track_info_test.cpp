/*
 * Checks which lyric line a track reports as current, by index and by text. Lines with times
 * follow the playback position with a small lead, while plain lines are spread evenly over the
 * duration. One helper builds a track for each of these two paths.
 */
#include "model/track_info.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

TrackInfo synced(std::initializer_list<double> times, double position)
{
    TrackInfo info;
    int id = 0;
    for (double t : times)
        info.syncedLyrics.append({id++, t, QStringLiteral("line %1").arg(t)});
    info.position = position;
    return info;
}

TrackInfo plain(int lines, double duration, double position)
{
    TrackInfo info;
    for (int i = 0; i < lines; ++i)
        info.lyrics.append(QStringLiteral("p%1").arg(i));
    info.duration = duration;
    info.position = position;
    return info;
}

} // namespace

TEST(CurrentLyricLine, SyncedLinesLeadByAQuarterSecond)
{
    struct Row {
        double position;
        int index;
    };
    // With the lead of 0.25 s, 9.7 counts as 9.95 and stays on the first line, while 9.8 counts as
    // 10.05 and reaches the second.
    for (const Row row : {Row{0, 0}, Row{9.7, 0}, Row{9.8, 1}, Row{19.9, 2}, Row{25, 2}}) {
        const TrackInfo info = synced({0, 10, 20}, row.position);
        EXPECT_EQ(info.currentLyricIndex(), row.index) << row.position;
    }
    EXPECT_EQ(synced({5, 10}, 1).currentLyricIndex(), 0);
    EXPECT_EQ(synced({0, 10, 20}, 10).currentLyricText(), QStringLiteral("line 10"));
}

TEST(CurrentLyricLine, PlainLinesFollowTheShareOfTheTrack)
{
    // 100 of 200 seconds is half of ten lines, so index 5; positions outside the track are held to
    // the last or the first line.
    EXPECT_EQ(plain(10, 200, 100).currentLyricIndex(), 5);
    EXPECT_EQ(plain(10, 200, 250).currentLyricIndex(), 9);
    EXPECT_EQ(plain(10, 200, -5).currentLyricIndex(), 0);
    EXPECT_EQ(plain(10, 200, 100).currentLyricText(), QStringLiteral("p5"));

    // Without a duration there is no share to compute, so no line is current.
    const TrackInfo noDuration = plain(10, 0, 100);
    EXPECT_FALSE(noDuration.currentLyricIndex().has_value());
    EXPECT_TRUE(noDuration.currentLyricText().isEmpty());
    EXPECT_TRUE(TrackInfo{}.currentLyricText().isEmpty());
}

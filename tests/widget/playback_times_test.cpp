/*
 * Checks which clock widgetTimes picks for a backend: the player's reading or the track's own
 * position and length. A table of cases runs against one shared track.
 */
#include "model/track_info.h"
#include "support/player_clock.h"
#include "widget/playback_times.h"

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;
using namespace halvane::PlaybackTimes;
using halvane::test::clockAt;

TEST(PlaybackTimesTest, TimeSourcesPerBackend)
{
    // The track's 12 and 200 appear in no player reading, so each expected number shows its
    // source: {31, 200} takes its position from the player and its length from the track.
    TrackInfo track;
    track.position = 12;
    track.duration = 200;
    struct Case {
        LibraryBackend backend;
        PlayerReading player;
        PlaybackTimes::Clock expected;
    };
    const QList<Case> cases = {
        {LibraryBackend::appleMusic, clockAt(30, 180), {30, 180}},
        {LibraryBackend::localFiles, clockAt(40, 190), {40, 190}},
        // A player that does not know the length yet: the track's.
        {LibraryBackend::appleMusic, clockAt(31), {31, 200}},
        {LibraryBackend::localFiles, clockAt(41), {41, 200}},
        // NetEase and Spotify never read the player.
        {LibraryBackend::netease, clockAt(50, 170), {12, 200}},
        {LibraryBackend::spotify, clockAt(50, 170), {12, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widgetTimes(c.backend, c.player, track), c.expected) << rawValue(c.backend).toStdString();
}

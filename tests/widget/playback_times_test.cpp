#include "model/track_info.h"
#include "widget/playback_times.h"

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;
using namespace halvane::PlaybackTimes;

TEST(PlaybackTimesTest, TimeSourcesPerBackend)
{
    TrackInfo track;
    track.position = 12;
    track.duration = 200;
    const ProviderClocks clocks{.appleMusic = {30, 180}, .localFiles = {40, 190}, .spotify = {50, 170}};
    const ProviderClocks unknownLengths{.appleMusic = {31, 0}, .localFiles = {41, 0}, .spotify = {51, 0}};

    struct Case {
        LibraryBackend backend;
        ProviderClocks providers;
        Clock expected;
    };
    const QList<Case> cases = {
        {LibraryBackend::appleMusic, clocks, {30, 180}},
        {LibraryBackend::localFiles, clocks, {40, 190}},
        // A provider that does not know the length yet: the track's.
        {LibraryBackend::appleMusic, unknownLengths, {31, 200}},
        {LibraryBackend::localFiles, unknownLengths, {41, 200}},
        // NetEase and Spotify never read a provider.
        {LibraryBackend::netease, clocks, {12, 200}},
        {LibraryBackend::spotify, clocks, {12, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widgetTimes(c.backend, c.providers, track), c.expected) << rawValue(c.backend).toStdString();
}

#include "model/track_info.h"
#include "widget/playback_times.h"

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;
using namespace halvane::PlaybackTimes;

TEST(PlaybackTimesTest, FormatTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<std::pair<double, const char*>> cases = {
        {0, "0:00"},       {59.99, "0:59"},  {65.9, "1:05"},  {600, "10:00"},
        {3600, "60:00"},   {-1, "0:00"},     {nan, "0:00"},   {inf, "0:00"},
        {-inf, "0:00"},    {1e300, "0:00"},  {9.3e18, "0:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatTime(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(PlaybackTimesTest, ProgressIsClampedAndEmptyWithoutDuration)
{
    EXPECT_DOUBLE_EQ(progress(30, 120), 0.25);
    EXPECT_DOUBLE_EQ(progress(130, 120), 1);
    EXPECT_DOUBLE_EQ(progress(-5, 120), 0);
    EXPECT_DOUBLE_EQ(progress(30, 0), 0);
    EXPECT_DOUBLE_EQ(progress(30, -2), 0);
    EXPECT_DOUBLE_EQ(progress(std::numeric_limits<double>::quiet_NaN(), 120), 0);
}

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

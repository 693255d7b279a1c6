/*
 * Checks how seconds become display text and a progress share, and which lyric line is current at
 * a given time. Each rule is fed ordinary values, limits and unusable numbers, with no state
 * carried between cases. The lyric cases are built from bare start times by a small helper.
 */
#include "model/lyric_timing.h"
#include "model/time_text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;

TEST(TimeText, MinutesAndSecondsWithClampedNonsense)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Seconds are cut, not rounded (59.99 stays 0:59), and minutes run past 60 without an hours
    // field. 9.3e18 is finite but just above the largest signed 64-bit integer, about 9.22e18.
    const QList<std::pair<double, const char*>> cases = {
        {0, "0:00"},      {59.9, "0:59"},   {59.99, "0:59"}, {60, "1:00"},   {65.9, "1:05"},
        {3661, "61:01"},  {7500, "125:00"}, {-1, "0:00"},    {nan, "0:00"},  {inf, "0:00"},
        {-inf, "0:00"},   {1e300, "0:00"},  {9.3e18, "0:00"}, {9.3e18 * -1, "0:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatTime(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(TimeText, ProgressIsClampedAndEmptyWithoutDuration)
{
    EXPECT_DOUBLE_EQ(playbackProgress(30, 120), 0.25);
    EXPECT_DOUBLE_EQ(playbackProgress(130, 120), 1);
    EXPECT_DOUBLE_EQ(playbackProgress(-5, 120), 0);
    EXPECT_DOUBLE_EQ(playbackProgress(30, 0), 0);
    EXPECT_DOUBLE_EQ(playbackProgress(30, -2), 0);
    EXPECT_DOUBLE_EQ(playbackProgress(std::numeric_limits<double>::quiet_NaN(), 120), 0);
}

namespace {

QList<LyricLine> lines(std::initializer_list<double> times)
{
    QList<LyricLine> result;
    int id = 0;
    for (double t : times)
        result.append({id++, t, QStringLiteral("line %1").arg(id)});
    return result;
}

} // namespace

TEST(LyricTiming, LastPassedLineWithLead)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        QList<LyricLine> lines;
        double time;
        double lead;
        std::optional<int> index;
    };
    // Past the first line, the current one is the last whose time is at most time plus lead: 9.75
    // + 0.25 reaches 10, 9.74 + 0.25 does not. Only the empty list gives no index.
    const QList<Case> cases = {
        {{}, 10, 0, std::nullopt},
        // Before the first line, and at not-a-number: the first line.
        {lines({5, 10, 20}), 1, 0, 0},
        {lines({5, 10, 20}), nan, 0.25, 0},
        // Exactly at a line's time that line is passed.
        {lines({5, 10, 20}), 10, 0, 1},
        {lines({5, 10, 20}), 9.9, 0, 0},
        {lines({5, 10, 20}), 99, 0, 2},
        // Equal times: the last of them.
        {lines({0, 10, 10, 20}), 10, 0, 2},
        // A single line is always current.
        {lines({30}), 0, 0, 0},
        // The lead shows a line early.
        {lines({0, 10, 20}), 9.75, 0.25, 1},
        {lines({0, 10, 20}), 9.74, 0.25, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(currentLyricIndex(c.lines, c.time, c.lead), c.index) << c.time << " lead " << c.lead;
}

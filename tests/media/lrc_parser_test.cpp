/*
 * Feeds short LRC texts to the parser and compares the lines that come back. Together the cases
 * fix the output order: lines are sorted by time, ties stay in source order, and ids count from 0
 * in the sorted list. No fixture, file or event loop is involved.
 */
#include "media/lrc_parser.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

QList<double> times(const QList<LyricLine>& lines)
{
    QList<double> out;
    for (const LyricLine& line : lines)
        out.append(line.time);
    return out;
}

QStringList texts(const QList<LyricLine>& lines)
{
    QStringList out;
    for (const LyricLine& line : lines)
        out.append(line.text);
    return out;
}

} // namespace

TEST(LrcParser, SeveralStampsOnALineGiveSeveralLines)
{
    // A stamp is minutes and seconds: [01:10.5] gives 1 * 60 + 10.5 = 70.5.
    const QList<LyricLine> lines = LrcParser::parse(QStringLiteral("[00:12.50][01:10.5]Hello"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], (LyricLine{0, 12.5, QStringLiteral("Hello")}));
    EXPECT_EQ(lines[1], (LyricLine{1, 70.5, QStringLiteral("Hello")}));
}

TEST(LrcParser, OneToThreeFractionDigits)
{
    // Line a stands first in the text but lies at 62.345 s, so it sorts behind b, c and d. The
    // fraction is a decimal: .5 is half a second, .05 a twentieth.
    const QList<LyricLine> lines = LrcParser::parse(QStringLiteral("[01:02.345]a\n[00:01.5]b\n[00:02.05]c\n[00:03]d\n[1:04.00]e"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_DOUBLE_EQ(lines[0].time, 1.5);
    EXPECT_DOUBLE_EQ(lines[1].time, 2.05);
    EXPECT_DOUBLE_EQ(lines[2].time, 3);
    EXPECT_DOUBLE_EQ(lines[3].time, 62.345);
    EXPECT_DOUBLE_EQ(lines[4].time, 64);
    EXPECT_EQ(texts(lines), (QStringList{"b", "c", "d", "a", "e"}));
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].id, i);
}

TEST(LrcParser, EmptyTextsAndLinesWithoutStampsAreDropped)
{
    // The surviving line has id 0, so dropped lines use up no number.
    const QList<LyricLine> lines = LrcParser::parse(QStringLiteral(
        "[ar:Someone]\n[ti:Title]\nplain text\n[00:05.00]\n[00:06.00]  \t \n[00:07.00] kept \n\n"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], (LyricLine{0, 7, QStringLiteral("kept")}));
}

TEST(LrcParser, TextIsWhatFollowsTheLastStamp)
{
    const QList<LyricLine> lines = LrcParser::parse(QStringLiteral("before[00:01.00]between[00:02.00]after [x]"));
    EXPECT_EQ(texts(lines), (QStringList{"after [x]", "after [x]"}));
    EXPECT_EQ(times(lines), (QList<double>{1, 2}));
}

TEST(LrcParser, EqualTimesKeepTheirOrder)
{
    // Needs a stable sort: three lines share 3 s.
    const QList<LyricLine> lines = LrcParser::parse(QStringLiteral("[00:09.00]z\n[00:03.00]first\n[00:03.00]second\n[00:01.00]a\n[00:03.00]third"));
    EXPECT_EQ(texts(lines), (QStringList{"a", "first", "second", "third", "z"}));
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].id, i);
}

TEST(LrcParser, MalformedStampsAreNotStamps)
{
    // Three minute digits, one second digit, "." without digits, four
    // fraction digits, non-ASCII digits: none is a stamp.
    const QList<LyricLine> lines = LrcParser::parse(QStringLiteral(
        "[100:00.00]a\n[00:1.00]b\n[00:01.]c\n[00:01.1234]d\n[００:０１.００]e\n[00:01.00 ]f\n[:01.00]g"));
    EXPECT_TRUE(lines.isEmpty());
    // Seconds are not limited to 59.
    const QList<LyricLine> late = LrcParser::parse(QStringLiteral("[00:75.00]late\n[99:59.999]end"));
    ASSERT_EQ(late.size(), 2);
    EXPECT_DOUBLE_EQ(late[0].time, 75);
    // 99 * 60 + 59.999 = 5999.999.
    EXPECT_DOUBLE_EQ(late[1].time, 5999.999);
}

TEST(LrcParser, EveryNewlineCharacterEndsALine)
{
    // If one of these characters did not end a line, two stamps would share a line and both would
    // get the later text.
    const QList<LyricLine> lines = LrcParser::parse(QStringLiteral(
        u"[00:01.00]a\r\n[00:02.00]b\r[00:03.00]c\u2028[00:04.00]d\u2029[00:05.00]e\u0085[00:06.00]f\u000b[00:07.00]g"));
    EXPECT_EQ(texts(lines), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
}

TEST(LrcParser, UnicodeSpacesAroundTheTextAreTrimmed)
{
    const QList<LyricLine> lines = LrcParser::parse(QStringLiteral(u"[00:01.00]\u3000 歌词\u00a0\t"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].text, QStringLiteral("歌词"));
}

TEST(LrcParser, StampAtReportsTheEnd)
{
    // Index 1 is the opening bracket and the stamp is 9 characters long, so end is 1 + 9 = 10, the
    // index of y. At index 0 there is no stamp, and stampAt does not search ahead for one.
    const auto stamp = LrcParser::stampAt(u"x[02:03.4]y", 1);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_DOUBLE_EQ(stamp->seconds, 123.4);
    EXPECT_EQ(stamp->end, 10);
    EXPECT_FALSE(LrcParser::stampAt(u"x[02:03.4]y", 0).has_value());
}

#include "media/lyrics_matching.h"

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;

namespace {

QList<LyricLine> linesWithTexts(const QStringList& texts, double step = 10)
{
    QList<LyricLine> lines;
    for (int i = 0; i < texts.size(); ++i)
        lines.append({i, (i + 1) * step, texts.at(i)});
    return lines;
}

QList<LyricLine> linesEndingAt(double lastTime, int count = 5)
{
    QList<LyricLine> lines;
    for (int i = 0; i < count; ++i)
        lines.append({i, lastTime * (i + 1) / count, QStringLiteral("line %1").arg(i)});
    return lines;
}

bool accepts(const QString& trackTitle, const QString& trackArtist, double trackDuration, const QString& title,
             const QString& artist, double duration)
{
    return LyricsMatching::acceptsCandidate(trackTitle, trackArtist, trackDuration, title, artist, duration);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(LyricsMatching, GraphemesAreUserPerceivedCharacters)
{
    EXPECT_EQ(LyricsMatching::graphemeCount(u"ab"), 2);
    EXPECT_EQ(LyricsMatching::graphemeCount(u"e\u0301"), 1);
    EXPECT_EQ(LyricsMatching::graphemeCount(u"😀"), 1);
    EXPECT_EQ(LyricsMatching::graphemeCount(u"👍🏽x"), 2);
    EXPECT_EQ(LyricsMatching::graphemeCount(u"后来"), 2);
    EXPECT_EQ(LyricsMatching::graphemeCount(u""), 0);
}

TEST(LyricsMatching, TitleContainmentNeedsTwoCharacters)
{
    EXPECT_FALSE(LyricsMatching::titlesMatch(QStringLiteral("a"), QStringLiteral("ab")));
    EXPECT_FALSE(LyricsMatching::titlesMatch(QStringLiteral("ab"), QStringLiteral("a")));
    EXPECT_TRUE(LyricsMatching::titlesMatch(QStringLiteral("ab"), QStringLiteral("abc")));
    EXPECT_TRUE(LyricsMatching::titlesMatch(QStringLiteral("abc"), QStringLiteral("ab")));
    EXPECT_TRUE(LyricsMatching::titlesMatch(QStringLiteral("a"), QStringLiteral("A!")));
    // One grapheme made of two code units does not count as two.
    EXPECT_FALSE(LyricsMatching::titlesMatch(QStringLiteral(u"e\u0301"), QStringLiteral(u"e\u0301x")));
    EXPECT_TRUE(LyricsMatching::titlesMatch(QStringLiteral("后来"), QStringLiteral("後來的我們")));
    EXPECT_FALSE(LyricsMatching::titlesMatch(QStringLiteral("(Intro)"), QStringLiteral("Intro")));
    EXPECT_FALSE(LyricsMatching::titlesMatch(QStringLiteral("Song"), QString()));
}

TEST(LyricsMatching, VariantWordsStandingOnlyInTheCandidateReject)
{
    const QString artist = QStringLiteral("Band");
    EXPECT_FALSE(accepts(QStringLiteral("Song"), artist, 200, QStringLiteral("Song (Live)"), artist, 200));
    EXPECT_EQ(LyricsMatching::rejectingVariantWord(QStringLiteral("Song"), QStringLiteral("Song (Live)")),
              QStringLiteral("live"));
    EXPECT_TRUE(accepts(QStringLiteral("Song (Live)"), artist, 200, QStringLiteral("Song"), artist, 200));
    EXPECT_TRUE(accepts(QStringLiteral("Song - Remix"), artist, 200, QStringLiteral("Song (Remix)"), artist, 200));
    EXPECT_FALSE(accepts(QStringLiteral("后来"), artist, 200, QStringLiteral("后来 (現場)"), artist, 200));
    EXPECT_EQ(LyricsMatching::rejectingVariantWord(QStringLiteral("后来"), QStringLiteral("后来 (現場)")),
              QStringLiteral("现场"));
    EXPECT_EQ(LyricsMatching::rejectingVariantWord(QStringLiteral("Song"), QStringLiteral("Song KTV 伴奏")),
              QStringLiteral("伴奏"));
    EXPECT_EQ(LyricsMatching::variantWords().size(), 10);
}

TEST(LyricsMatching, DurationsDifferByAtMostFiveSeconds)
{
    EXPECT_TRUE(LyricsMatching::durationsMatch(200, 205));
    EXPECT_TRUE(LyricsMatching::durationsMatch(200, 195));
    EXPECT_FALSE(LyricsMatching::durationsMatch(200, 206));
    EXPECT_FALSE(LyricsMatching::durationsMatch(200, 194.99));
    EXPECT_TRUE(LyricsMatching::durationsMatch(200, 0));      // no duration
    EXPECT_TRUE(LyricsMatching::durationsMatch(200, 15));     // 15 s or less: not judged
    EXPECT_FALSE(LyricsMatching::durationsMatch(200, 15.5));
    EXPECT_TRUE(LyricsMatching::durationsMatch(12, 300));
    EXPECT_TRUE(LyricsMatching::durationsMatch(kNaN, 300));
    EXPECT_TRUE(LyricsMatching::durationsMatch(200, kInf));
}

TEST(LyricsMatching, ArtistTokens)
{
    EXPECT_EQ(LyricsMatching::artistTokens(QStringLiteral("A feat. B")), (QStringList{"a", "b"}));
    EXPECT_EQ(LyricsMatching::artistTokens(QStringLiteral("A Feat. B & C")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(LyricsMatching::artistTokens(QStringLiteral("A feat B")), (QStringList{"a", "b"}));
    EXPECT_EQ(LyricsMatching::artistTokens(QStringLiteral("A ft. B")), (QStringList{"a", "b"}));
    EXPECT_EQ(LyricsMatching::artistTokens(QStringLiteral("A featuring B")), (QStringList{"afeaturingb"}));
    EXPECT_EQ(LyricsMatching::artistTokens(QStringLiteral("A ft B")), (QStringList{"aftb"}));
    EXPECT_EQ(LyricsMatching::artistTokens(QStringLiteral("周杰倫、費玉清/A;B；C×D+E,F")),
              (QStringList{"周杰伦", "费玉清", "a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(LyricsMatching::artistTokens(QStringLiteral(" & , ")), QStringList());
}

TEST(LyricsMatching, ArtistsMatchOnSomeToken)
{
    EXPECT_TRUE(LyricsMatching::artistsMatch(QStringLiteral("A feat. B"), QStringLiteral("B")));
    EXPECT_TRUE(LyricsMatching::artistsMatch(QStringLiteral("周杰倫"), QStringLiteral("周杰伦 / 费玉清")));
    EXPECT_TRUE(LyricsMatching::artistsMatch(QStringLiteral("The Band"), QStringLiteral("Band")));
    EXPECT_FALSE(LyricsMatching::artistsMatch(QStringLiteral("X"), QStringLiteral("XY")));   // 1 character
    EXPECT_TRUE(LyricsMatching::artistsMatch(QStringLiteral("X"), QStringLiteral("x")));
    EXPECT_FALSE(LyricsMatching::artistsMatch(QString(), QStringLiteral("B")));
    EXPECT_FALSE(LyricsMatching::artistsMatch(QStringLiteral("B"), QString()));
    EXPECT_FALSE(LyricsMatching::artistsMatch(QStringLiteral("Alpha"), QStringLiteral("Beta")));
}

TEST(LyricsMatching, CandidateRulesRunInOrder)
{
    const QString title = QStringLiteral("Song");
    EXPECT_TRUE(accepts(title, QStringLiteral("A feat. B"), 200, title, QStringLiteral("B"), 205));
    EXPECT_FALSE(accepts(title, QString(), 200, title, QStringLiteral("B"), 200));
    EXPECT_FALSE(accepts(title, QStringLiteral("B"), 200, title, QStringLiteral("B"), 206));
    EXPECT_FALSE(accepts(title, QStringLiteral("B"), 200, QStringLiteral("Other"), QStringLiteral("B"), 200));
    EXPECT_TRUE(accepts(QStringLiteral("後來"), QStringLiteral("劉若英"), 0, QStringLiteral("后来"),
                        QStringLiteral("刘若英"), 260));
}

TEST(LyricsMatching, UsableNeedsFourLines)
{
    EXPECT_FALSE(LyricsMatching::isUsable(linesWithTexts({"a", "b", "c"}), 0));
    EXPECT_TRUE(LyricsMatching::isUsable(linesWithTexts({"a", "b", "c", "d"}), 0));
    EXPECT_FALSE(LyricsMatching::isUsable({}, 0));
}

TEST(LyricsMatching, InstrumentalMarkersInShortLyrics)
{
    const QStringList five{"Title", "Pure Music", "enjoy", "x", "y"};
    EXPECT_FALSE(LyricsMatching::isUsable(linesWithTexts(five), 200));
    QStringList seven = five;
    seven << "z" << "w";
    EXPECT_TRUE(LyricsMatching::isUsable(linesWithTexts(seven), 200));
    QStringList six = five;
    six << "z";
    EXPECT_FALSE(LyricsMatching::isUsable(linesWithTexts(six), 200));
    EXPECT_FALSE(LyricsMatching::isUsable(linesWithTexts({"作词 : 无", "纯音乐，请欣赏", "a", "b"}), 0));
    EXPECT_FALSE(LyricsMatching::isUsable(linesWithTexts({"纯音乐,请欣赏", "a", "b", "c"}), 0));
    EXPECT_FALSE(LyricsMatching::isUsable(linesWithTexts({"纯音乐", "请欣赏", "b", "c"}), 0));   // joined by a space
    EXPECT_FALSE(LyricsMatching::isUsable(linesWithTexts({"This", "is", "an", "INSTRUMENTAL"}), 0));
}

TEST(LyricsMatching, LastLineAtMostEightSecondsPastTheEnd)
{
    EXPECT_TRUE(LyricsMatching::isUsable(linesEndingAt(208), 200));
    EXPECT_FALSE(LyricsMatching::isUsable(linesEndingAt(208.01), 200));
    EXPECT_TRUE(LyricsMatching::isUsable(linesEndingAt(500), 0));
    EXPECT_TRUE(LyricsMatching::isUsable(linesEndingAt(500), 12));
    EXPECT_TRUE(LyricsMatching::isUsable(linesEndingAt(500), 15));
    EXPECT_FALSE(LyricsMatching::isUsable(linesEndingAt(500), 16));
    EXPECT_TRUE(LyricsMatching::isUsable(linesEndingAt(500), kNaN));
    EXPECT_TRUE(LyricsMatching::isUsable(linesEndingAt(500), kInf));
}

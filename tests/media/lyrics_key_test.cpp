#include "media/lyrics_key.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(LyricsKey, CleanTitleRemovesEveryBracketedPart)
{
    EXPECT_EQ(LyricsKey::cleanTitle(QStringLiteral("Song (Live)")), QStringLiteral("Song"));
    EXPECT_EQ(LyricsKey::cleanTitle(QStringLiteral("Song [Remastered] (2011)")), QStringLiteral("Song"));
    EXPECT_EQ(LyricsKey::cleanTitle(QStringLiteral("后来（现场版）")), QStringLiteral("后来"));
    EXPECT_EQ(LyricsKey::cleanTitle(QStringLiteral("后来【伴奏】 ")), QStringLiteral("后来"));
    // The brackets need not be of one kind; the shortest stretch goes.
    EXPECT_EQ(LyricsKey::cleanTitle(QStringLiteral("A (b] c)")), QStringLiteral("A c)"));
    EXPECT_EQ(LyricsKey::cleanTitle(QStringLiteral("A （b) C")), QStringLiteral("A C"));
    // Unicode white space and line breaks at both ends.
    EXPECT_EQ(LyricsKey::cleanTitle(QStringLiteral(u"\u3000Song\u00a0\n")), QStringLiteral("Song"));
    EXPECT_EQ(LyricsKey::cleanTitle(QStringLiteral("(Intro)")), QString());
    EXPECT_EQ(LyricsKey::cleanTitle(QStringLiteral("Open ( only")), QStringLiteral("Open ( only"));
}

TEST(LyricsKey, NormalizeKeepsLettersMarksAndDigitsOfEveryScript)
{
    EXPECT_EQ(LyricsKey::normalize(QStringLiteral("Hello, World! 2")), QStringLiteral("helloworld2"));
    EXPECT_EQ(LyricsKey::normalize(QStringLiteral("後來 的我們")), QStringLiteral("后来的我们"));
    EXPECT_EQ(LyricsKey::normalize(QStringLiteral("Café Ⅻ ١٢")), QStringLiteral("caféⅻ١٢"));
    EXPECT_EQ(LyricsKey::normalize(QStringLiteral(u"e\u0301")), QStringLiteral(u"e\u0301"));   // a mark stays
    EXPECT_EQ(LyricsKey::normalize(QStringLiteral("ドラえもん・のうた")), QStringLiteral("ドラえもんのうた"));
    EXPECT_EQ(LyricsKey::normalize(QStringLiteral("😀 ♪ —")), QString());
    EXPECT_EQ(LyricsKey::normalize(QStringLiteral("𠀀x")), QStringLiteral("𠀀x"));   // a letter beyond the BMP
}

TEST(LyricsKey, CacheKeyJoinsTitleAndArtist)
{
    EXPECT_EQ(LyricsKey::cacheKey(QStringLiteral("Song (Live)"), QStringLiteral("The Band")),
              QStringLiteral("song::theband"));
    EXPECT_EQ(LyricsKey::cacheKey(QStringLiteral("Song (Live)"), QStringLiteral("The Band")),
              LyricsKey::cacheKey(QStringLiteral("  SONG!"), QStringLiteral("the-band")));
    EXPECT_EQ(LyricsKey::cacheKey(QStringLiteral("後來"), QStringLiteral("劉若英")),
              LyricsKey::cacheKey(QStringLiteral("后来"), QStringLiteral("刘若英")));
    EXPECT_EQ(LyricsKey::cacheKey(QStringLiteral("Song"), QString()), QStringLiteral("song::"));
    EXPECT_EQ(LyricsKey::cacheKey(QStringLiteral("(Intro)"), QStringLiteral("Band")), QString());
    EXPECT_EQ(LyricsKey::cacheKey(QStringLiteral("?!"), QStringLiteral("Band")), QString());
}

TEST(LyricsKey, TrimSpacesAndTabsLeavesOtherWhiteSpace)
{
    EXPECT_EQ(LyricsKey::trimSpacesAndTabs(u" \t\u3000x y\u00a0 "), QStringView(u"x y"));
    EXPECT_EQ(LyricsKey::trimSpacesAndTabs(u"\u2028x"), QStringView(u"\u2028x"));
    EXPECT_TRUE(LyricsKey::trimSpacesAndTabs(u" \t ").isEmpty());
}

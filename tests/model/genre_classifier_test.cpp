#include "model/genre_classifier.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(ClassifyGenre, TablesAreTestedInOrder)
{
    struct Row {
        const char* title;
        const char* artist;
        const char* album;
        GenreShelf expected;
    };
    const Row rows[] = {
        {"Punk Anthem (Remix)", "", "", GenreShelf::electronic},        // electronic before rock
        {"Sonata in Rock", "", "", GenreShelf::ost},                    // ost before everything
        {"Indie Folk", "", "", GenreShelf::folk},                       // folk before indie
        {"Jazz Rap", "", "", GenreShelf::jazzSoul},                     // jazz before hip-hop
        {"Lo-Fi Hip Hop", "", "", GenreShelf::electronic},
        {"Rainy Day", "", "City Pop", GenreShelf::ambient},             // ambient before city pop
        {"Song", "", "THE CITY POP", GenreShelf::cityPop},              // the album counts, any case
        {"Folk Rock Classics", "", "", GenreShelf::rock},               // rock before folk
        {"Greenhouse", "", "", GenreShelf::electronic},                 // "house" inside a word
        {"Therapy", "", "", GenreShelf::hiphopRnb},
        {"Brainstorm", "", "", GenreShelf::ambient},
        {"夜に駆ける", "YOASOBI", "", GenreShelf::cityPop},               // kana in the title
        {"夜空", "某歌手", "", GenreShelf::pop},
        {"夜空", "某歌手", "さよなら", GenreShelf::pop},                   // kana only in the album
        {"Song", "あいみょん", "", GenreShelf::cityPop},
        {"电影主题曲", "", "", GenreShelf::ost},
        {"", "", "", GenreShelf::pop},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(classifyGenre(QString::fromUtf8(row.title), QString::fromUtf8(row.artist), QString::fromUtf8(row.album)),
                  row.expected)
            << row.title;
    }
}

TEST(MapITunesGenre, Table)
{
    struct Row {
        const char* genre;
        const char* artist;
        GenreShelf expected;
    };
    const Row rows[] = {
        {"R&B/Soul", "", GenreShelf::jazzSoul},
        {"Alternative Rock", "", GenreShelf::rock},
        {"Indie Pop", "", GenreShelf::indie},
        {"Singer/Songwriter", "", GenreShelf::folk},
        {"Country", "", GenreShelf::folk},
        {"Soundtrack", "", GenreShelf::ost},
        {"Classical", "", GenreShelf::ost},
        {"J-Pop", "", GenreShelf::cityPop},
        {"Anime", "", GenreShelf::cityPop},
        {"Pop", "ヨルシカ", GenreShelf::cityPop},
        {"New Age", "", GenreShelf::ambient},
        {"Pop", "Taylor", GenreShelf::pop},
        {"K-Pop", "IU", GenreShelf::pop},
    };
    for (const auto& row : rows)
        EXPECT_EQ(mapITunesGenre(QString::fromUtf8(row.genre), QString::fromUtf8(row.artist)), row.expected) << row.genre;
}

TEST(FuzzyTitleMatch, NormalisedContainment)
{
    EXPECT_TRUE(fuzzyTitleMatch(QStringLiteral("Hello  World "), QStringLiteral("hello world")));
    EXPECT_TRUE(fuzzyTitleMatch(QStringLiteral("Yesterday"), QStringLiteral("Yesterday (Remastered)")));
    EXPECT_TRUE(fuzzyTitleMatch(QStringLiteral("e"), QStringLiteral("Yesterday")));
    EXPECT_FALSE(fuzzyTitleMatch(QStringLiteral("  "), QStringLiteral("x")));
    EXPECT_FALSE(fuzzyTitleMatch(QString(), QString()));
    EXPECT_FALSE(fuzzyTitleMatch(QStringLiteral("abc"), QStringLiteral("abd")));
    EXPECT_EQ(normalizeTitle(QStringLiteral("\n A\t\tB  C ")), QStringLiteral("a b c"));
    EXPECT_TRUE(containsKana(QString::fromUtf8("カ")));
    EXPECT_FALSE(containsKana(QString()));
}

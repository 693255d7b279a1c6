#include "model/genre_classifier.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

struct GenreRow {
    const char* title;
    const char* artist;
    const char* album;
    GenreShelf expected;
};

void expectShelves(std::initializer_list<GenreRow> rows)
{
    for (const GenreRow& row : rows) {
        EXPECT_EQ(classifyGenre(QString::fromUtf8(row.title), QString::fromUtf8(row.artist), QString::fromUtf8(row.album)),
                  row.expected)
            << row.title << " / " << row.artist;
    }
}

} // namespace

TEST(ClassifyGenre, TablesAreTestedInOrder)
{
    expectShelves({
        {"Punk Anthem (Remix)", "", "", GenreShelf::electronic},        // electronic before rock
        {"Sonata in Rock", "", "", GenreShelf::ost},                    // ost before everything
        {"Indie Folk", "", "", GenreShelf::folk},                       // folk before indie
        {"Jazz Rap", "", "", GenreShelf::jazzSoul},                     // jazz before hip-hop
        {"Lo-Fi Hip Hop", "", "", GenreShelf::electronic},
        {"Rain on Glass", "", "City Pop", GenreShelf::ambient},         // ambient before city pop
        {"Song", "", "THE CITY POP", GenreShelf::cityPop},              // the album counts, any case
        {"Folk Rock Classics", "", "", GenreShelf::rock},               // rock before folk
        {"夜に駆ける", "YOASOBI", "", GenreShelf::cityPop},               // kana in the title
        {"夜空", "某歌手", "", GenreShelf::pop},
        {"夜空", "某歌手", "さよなら", GenreShelf::pop},                   // kana only in the album
        {"Song", "あいみょん", "", GenreShelf::cityPop},
        {"电影主题曲", "", "", GenreShelf::ost},
        {"", "", "", GenreShelf::pop},
    });
}

TEST(ClassifyGenre, LatinEntriesMatchWholeWordsAndNamesOnlyTheArtist)
{
    expectShelves({
        // a Latin entry inside a longer word is no match
        {"Ghost", "", "", GenreShelf::pop},
        {"Most of All", "", "", GenreShelf::pop},
        {"Household Tales", "", "", GenreShelf::pop},
        {"Greenhouse", "", "", GenreShelf::pop},
        {"Therapy", "", "", GenreShelf::pop},
        {"Brainstorm", "", "", GenreShelf::pop},
        {"Soulmate", "", "", GenreShelf::pop},
        // ... but whole words count wherever they stand, next to punctuation or CJK too
        {"Interstellar (OST)", "", "", GenreShelf::ost},
        {"Deep House Mix", "", "", GenreShelf::electronic},
        {"星际穿越OST", "", "", GenreShelf::ost},
        {"Night", "", "Lo-Fi Beats", GenreShelf::electronic},
        {"Song", "", "Rock", GenreShelf::rock},
        // artist names of the tables file a track only through its artist
        {"Beyond the Sea", "Bobby Darin", "", GenreShelf::pop},
        {"Rise of the Phoenix", "", "", GenreShelf::pop},
        {"Perfume", "Someone", "", GenreShelf::pop},
        {"Oasis", "", "Oasis", GenreShelf::pop},
        {"Wonderwall", "Oasis", "", GenreShelf::rock},
        {"海阔天空", "Beyond", "", GenreShelf::rock},
        {"Lisztomania", "Phoenix", "", GenreShelf::indie},
        {"Song", "Drake", "", GenreShelf::hiphopRnb},
        {"Song", "Drakeford", "", GenreShelf::pop},               // whole names only
        {"Song", "Jay-Z & Kanye West", "", GenreShelf::hiphopRnb}, // a name among several artists
        // a name is a whole credited artist, never a word inside one
        {"Household Names", "Beyond the Sea Orchestra", "", GenreShelf::pop},
        {"Song", "The Oasis Club Band", "", GenreShelf::pop},
        {"Song", "Someone feat. Drake", "", GenreShelf::hiphopRnb},
        {"Song", "Someone (ft. Drake)", "", GenreShelf::hiphopRnb},
        {"Song", "Phoenix x Someone", "", GenreShelf::indie},
        {"Song", "Someone; Beyond", "", GenreShelf::rock},
        {"Song", "Simon & Garfunkel", "", GenreShelf::folk},      // names that hold a separator
        {"Song", "AC/DC, Someone", "", GenreShelf::rock},
        {"Song", "Someone & Iron & Wine", "", GenreShelf::folk},
        // CJK words stay substrings in every field; CJK names are whole credits too
        {"我的电影时光", "", "", GenreShelf::ost},
        {"成都", "赵雷", "", GenreShelf::folk},
        {"成都", "某人、赵雷", "", GenreShelf::folk},
        {"成都", "赵雷乐队", "", GenreShelf::pop},
        {"赵雷的歌", "某人", "", GenreShelf::pop},
        {"Song", "GAI周延", "", GenreShelf::hiphopRnb},
        // a name's table still yields to an earlier table's word
        {"Symphony", "Oasis", "", GenreShelf::ost},
    });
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

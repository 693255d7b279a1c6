#include "sources/local/local_file_name_parser.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(LocalFileNameParser, SplitsArtistAndTitleAfterDroppingTheTrackNumber)
{
    struct Row {
        const char* name;
        const char* artist;
        const char* title;
    };
    const Row rows[] = {
        {"07 - Band - Song", "Band", "Song"},
        {"2024 - Song", "2024", "Song"},                     // four digits are no track number
        {"01 - Song", "", "Song"},                           // number dropped before the split
        {"1-Song", "", "Song"},
        {"01_Intro", "", "Intro"},
        {"Artist+Name+-+Song+Title", "Artist Name", "Song Title"},
        {"A - B \u2013 C", "A", "B \u2013 C"},               // the hyphen is tried first
        {"A \u2013 B", "A", "B"},
        {"A \u2014 B", "A", "B"},
        {"Band - ", "", "Band -"},                           // trimmed: no separator left
        {"  - Song", "", "- Song"},
        {"007", "", "007"},                                  // nothing after the number
        {"+", "", "+"},                                      // empty after cleaning: the name itself
        {"周杰伦 - 晴天", "周杰伦", "晴天"},
    };
    for (const auto& row : rows) {
        const ParsedFileName parsed = LocalFileNameParser::parseFileName(QString::fromUtf8(row.name));
        EXPECT_EQ(parsed.artist, QString::fromUtf8(row.artist)) << row.name;
        EXPECT_EQ(parsed.title, QString::fromUtf8(row.title)) << row.name;
    }
}

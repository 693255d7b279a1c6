/*
 * Checks which texts colorFromHex accepts and that the result is opaque in every case.
 */
#include "model/color_hex.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(ColorFromHex, Table)
{
    struct Row {
        const char* text;
        int r, g, b;
    };
    // Any length but six digits gives the default 255, 94, 126. Six characters are read up to the
    // first bad one: "12zz56" yields 0x12, which lands in blue.
    const Row rows[] = {
        {"#FF5E4D", 255, 94, 77},
        {"FF5E4D", 255, 94, 77},
        {"#fff", 255, 94, 126},
        {"#FF5E4D80", 255, 94, 126},
        {"GGGGGG", 0, 0, 0},
        {"  #1DB954  ", 29, 185, 84},
        {"", 255, 94, 126},
        {"#12zz56", 0, 0, 0x12},
        {"0x1234", 0, 0x12, 0x34},
    };
    for (const auto& row : rows) {
        const QColor c = colorFromHex(QString::fromUtf8(row.text));
        EXPECT_EQ(c, QColor(row.r, row.g, row.b)) << row.text;
        EXPECT_EQ(c.alpha(), 255) << row.text;
    }
}

/*
 * Gives a shelf its short name and accent colour from one constant table, which both public
 * functions search through `lookOf`.
 */
#include "model/genre_shelf.h"

namespace halvane {

namespace {

struct ShelfLook {
    GenreShelf shelf;
    const char* shortName;
    const char* accentHex;
};

constexpr ShelfLook kLooks[] = {
    {GenreShelf::all, "全部", "#FF5E4D"},
    {GenreShelf::rock, "摇滚", "#EF4444"},
    {GenreShelf::indie, "独立", "#F59E0B"},
    {GenreShelf::pop, "流行", "#EC4899"},
    {GenreShelf::electronic, "电子", "#06B6D4"},
    {GenreShelf::folk, "民谣", "#10B981"},
    {GenreShelf::jazzSoul, "爵士", "#D97706"},
    {GenreShelf::cityPop, "日系", "#38BDF8"},
    {GenreShelf::ost, "原声", "#8B5CF6"},
    {GenreShelf::hiphopRnb, "嘻哈", "#F97316"},
    {GenreShelf::ambient, "氛围", "#6366F1"},
};

const ShelfLook& lookOf(GenreShelf shelf)
{
    for (const auto& look : kLooks) {
        if (look.shelf == shelf)
            return look;
    }
    // A value without a row takes the first row's look, so reordering the table would change this
    // fallback.
    return kLooks[0];
}

} // namespace

QString genreShortName(GenreShelf shelf)
{
    // The names hold Chinese characters and need UTF-8 decoding; the colour texts are plain ASCII.
    return QString::fromUtf8(lookOf(shelf).shortName);
}

QString genreAccentHex(GenreShelf shelf)
{
    return QString::fromLatin1(lookOf(shelf).accentHex);
}

} // namespace halvane

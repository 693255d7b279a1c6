#pragma once

#include "model/enum_text.h"

#include <QHashFunctions>

namespace halvane {

// The eleven record shelves, stored and shown as their raw texts.
enum class GenreShelf {
    all,
    rock,
    indie,
    pop,
    electronic,
    folk,
    jazzSoul,
    cityPop,
    ost,
    hiphopRnb,
    ambient,
};

template <>
struct EnumTextTable<GenreShelf> {
    static constexpr std::pair<GenreShelf, const char*> entries[] = {
        {GenreShelf::all, "全部唱片"},
        {GenreShelf::rock, "摇滚 Rock"},
        {GenreShelf::indie, "独立 Indie"},
        {GenreShelf::pop, "流行 Pop"},
        {GenreShelf::electronic, "电子 Electronic"},
        {GenreShelf::folk, "民谣 Folk"},
        {GenreShelf::jazzSoul, "爵士灵魂 Jazz"},
        {GenreShelf::cityPop, "日系 City Pop"},
        {GenreShelf::ost, "原声古典 OST"},
        {GenreShelf::hiphopRnb, "嘻哈 R&B"},
        {GenreShelf::ambient, "氛围轻音乐"},
    };
};

// The two-character name used on cards and as a now-playing genre text.
QString genreShortName(GenreShelf shelf);

// The shelf's accent colour text, "#" and six hexadecimal digits.
QString genreAccentHex(GenreShelf shelf);

inline size_t qHash(GenreShelf shelf, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(shelf), seed);
}

} // namespace halvane

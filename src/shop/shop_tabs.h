#pragma once

#include "model/enum_text.h"

namespace halvane {

// The top bar's two tabs; the raw text is what the tab shows.
enum class ShopMainTab { all, genres };

// The right column of the now-playing page.
enum class NowPlayingRightTab { lyrics, tracks };

template <>
struct EnumTextTable<ShopMainTab> {
    static constexpr std::pair<ShopMainTab, const char*> entries[] = {
        {ShopMainTab::all, "全部"},
        {ShopMainTab::genres, "风格"},
    };
};

template <>
struct EnumTextTable<NowPlayingRightTab> {
    static constexpr std::pair<NowPlayingRightTab, const char*> entries[] = {
        {NowPlayingRightTab::lyrics, "同步歌词"},
        {NowPlayingRightTab::tracks, "专辑曲目"},
    };
};

} // namespace halvane

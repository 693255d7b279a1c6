#pragma once

#include "model/enum_text.h"

namespace halvane {

// How the shelf is built: one record per album, or one per track.
enum class BrowseGroupingMode {
    byAlbum,
    byTrack,
};

template <>
struct EnumTextTable<BrowseGroupingMode> {
    static constexpr std::pair<BrowseGroupingMode, const char*> entries[] = {
        {BrowseGroupingMode::byAlbum, "按专辑聚合"},
        {BrowseGroupingMode::byTrack, "单曲平铺"},
    };
};

} // namespace halvane

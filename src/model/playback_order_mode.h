#pragma once

#include "model/enum_text.h"

namespace halvane {

// What plays after a shelf track ends.
enum class PlaybackOrderMode {
    sequential,
    repeatOne,
    shuffle,
};

template <>
struct EnumTextTable<PlaybackOrderMode> {
    static constexpr std::pair<PlaybackOrderMode, const char*> entries[] = {
        {PlaybackOrderMode::sequential, "顺序连播"},
        {PlaybackOrderMode::repeatOne, "单曲循环"},
        {PlaybackOrderMode::shuffle, "随机播放"},
    };
};

} // namespace halvane

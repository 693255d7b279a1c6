/*
 * Lists the players a record can come from, gives each a display text and lets the enum serve as a
 * key in Qt's hash containers.
 */
#pragma once

#include "model/enum_text.h"

#include <QHashFunctions>

namespace halvane {

// Where a now-playing record plays.
enum class MusicSource { demo, netease, appleMusic, spotify, localFiles, qqMusic, systemMedia };

template <>
struct EnumTextTable<MusicSource> {
    static constexpr std::pair<MusicSource, const char*> entries[] = {
        {MusicSource::demo, "演示模式"},
        {MusicSource::netease, "网易云音乐"},
        {MusicSource::appleMusic, "Apple Music"},
        {MusicSource::spotify, "Spotify"},
        {MusicSource::localFiles, "本地音乐"},
        {MusicSource::qqMusic, "QQ 音乐"},
        {MusicSource::systemMedia, "系统媒体"},
    };
};

inline size_t qHash(MusicSource source, size_t seed = 0) noexcept
{
    // The leading :: is needed: inside the namespace this function's own name hides Qt's overload
    // for int.
    return ::qHash(static_cast<int>(source), seed);
}

} // namespace halvane

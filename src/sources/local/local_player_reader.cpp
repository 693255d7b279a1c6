/*
 * Merges four change signals of the local source into the single one that readers watch, and
 * builds each reading afresh from the source, so no copy can go stale.
 */
#include "sources/local/local_player_reader.h"

#include "sources/local/local_music_source.h"

namespace halvane {

LocalPlayerReader::LocalPlayerReader(LocalMusicSource& provider, QObject* parent)
    : PlayerReader(parent)
    , m_provider(provider)
{
    // One loop can connect them because the four signals share a signature.
    for (const auto signal : {&LocalMusicSource::isPlayingChanged, &LocalMusicSource::nowPlayingChanged,
                              &LocalMusicSource::currentTimeChanged, &LocalMusicSource::currentDurationChanged})
        connect(&provider, signal, this, &PlayerReader::changed);
}

PlayerReading LocalPlayerReader::reading() const
{
    return {.playing = m_provider.isPlaying(),
            .position = m_provider.currentTime(),
            .duration = m_provider.currentDuration(),
            .title = m_provider.currentSongTitle()};
}

} // namespace halvane

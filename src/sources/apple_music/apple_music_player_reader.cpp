/*
 * Joins the provider's change signals into the reader's single `changed` signal and answers each
 * read with values fetched from the provider at that moment, so no playback state is cached here.
 */
#include "sources/apple_music/apple_music_player_reader.h"

#include "sources/apple_music/apple_music_source.h"

namespace halvane {

AppleMusicPlayerReader::AppleMusicPlayerReader(AppleMusicSource& provider, QObject* parent)
    : PlayerReader(parent)
    , m_provider(provider)
{
    // One loop can connect all four because these signals share a pointer-to-member type; a signal
    // with parameters would not fit the list.
    for (const auto signal : {&AppleMusicSource::isPlayingChanged, &AppleMusicSource::nowPlayingChanged,
                              &AppleMusicSource::currentTimeChanged, &AppleMusicSource::externalPlaybackChanged})
        connect(&provider, signal, this, &PlayerReader::changed);
}

PlayerReading AppleMusicPlayerReader::reading() const
{
    return {.playing = m_provider.isPlaying(),
            .stopped = m_provider.externalPlayerStopped(),
            .position = m_provider.currentTime(),
            .duration = m_provider.currentDuration(),
            .title = m_provider.externalTrackTitle()};
}

} // namespace halvane

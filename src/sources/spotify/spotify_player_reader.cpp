/*
 * Merges two sources into one reading: play state and position come from the provider, the title
 * from the now-playing reader. A change in either is passed on as this reader's own change signal.
 */
#include "sources/spotify/spotify_player_reader.h"

#include "sources/spotify/spotify_source.h"

namespace halvane {

SpotifyPlayerReader::SpotifyPlayerReader(SpotifySource& provider, QObject* parent)
    : PlayerReader(parent)
    , m_provider(provider)
{
    for (const auto signal : {&SpotifySource::isPlayingChanged, &SpotifySource::currentTimeChanged,
                              &SpotifySource::currentDurationChanged})
        connect(&provider, signal, this, &PlayerReader::changed);
    connect(&m_nowPlaying, &PlayerReader::changed, this, &PlayerReader::changed);
}

PlayerReading SpotifyPlayerReader::reading() const
{
    const PlayerReading track = m_nowPlaying.reading();
    // A duration of 0 counts as unknown, and the now-playing track's duration is used instead.
    const double duration = m_provider.currentDuration();
    return {.playing = m_provider.isPlaying(),
            .position = m_provider.currentTime(),
            .duration = duration > 0 ? duration : track.duration,
            .title = track.title};
}

} // namespace halvane

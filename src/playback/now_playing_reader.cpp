#include "playback/now_playing_reader.h"

#include "playback/music_controller.h"

namespace halvane {

NowPlayingReader::NowPlayingReader(MusicController& controller, MusicSource source, QObject* parent)
    : PlayerReader(parent)
    , m_controller(controller)
    , m_source(source)
{
    for (const auto signal : {&MusicController::tracksChanged, &MusicController::currentIndexChanged,
                              &MusicController::isPlayingChanged})
        connect(&controller, signal, this, &PlayerReader::changed);
    // The clock moves only this source's reading while its track plays.
    connect(&controller, &MusicController::positionChanged, this, [this] {
        if (m_controller.currentTrack().source == m_source)
            Q_EMIT changed();
    });
}

PlayerReading NowPlayingReader::reading() const
{
    PlayerReading result;
    result.playing = m_controller.isPlaying();
    const TrackInfo track = m_controller.currentTrack();
    if (track.source == m_source) {
        result.position = track.position;
        result.duration = track.duration;
        result.title = track.title;
    }
    return result;
}

} // namespace halvane

/*
 * Turns the controller's current track into a PlayerReading for one source and announces when it
 * may have changed. Track, index and play-state signals are passed on as they come, while position
 * ticks pass only for a track isOwn accepts.
 */
#include "playback/now_playing_reader.h"

#include "playback/music_controller.h"
#include "playback/system_media_bridge.h"

namespace halvane {

NowPlayingReader::NowPlayingReader(MusicController& controller, MusicSource source, FollowedTracks followed,
                                   QObject* parent)
    : PlayerReader(parent)
    , m_controller(controller)
    , m_source(source)
    , m_followed(followed)
{
    for (const auto signal : {&MusicController::tracksChanged, &MusicController::currentIndexChanged,
                              &MusicController::isPlayingChanged})
        connect(&controller, signal, this, &PlayerReader::changed);
    // The clock moves only this source's reading while its track plays.
    connect(&controller, &MusicController::positionChanged, this, [this] {
        if (isOwn(m_controller.currentTrack()))
            Q_EMIT changed();
    });
}

bool NowPlayingReader::isOwn(const TrackInfo& track) const
{
    // With FollowedTracks::read, a track whose id starts with the centre's "sys-" prefix is
    // accepted whatever its source.
    return track.source == m_source
           || (m_followed == FollowedTracks::read && SystemMediaBridge::isCentreTrackId(track.id));
}

PlayerReading NowPlayingReader::reading() const
{
    PlayerReading result;
    // The play state is filled in for any current track; position, duration and title keep their
    // defaults unless the track is this source's own.
    result.playing = m_controller.isPlaying();
    const TrackInfo track = m_controller.currentTrack();
    if (isOwn(track)) {
        result.position = track.position;
        result.duration = track.duration;
        result.title = track.title;
    }
    return result;
}

} // namespace halvane

#pragma once

#include "library/player_reader.h"
#include "model/music_source.h"
#include "model/track_info.h"

namespace halvane {

class MusicController;

// The now-playing controller's reading of one source's tracks: its play
// state, and the current track's position, length and title while that
// track is one of `source`'s (else no time and no title: a source that has
// played nothing shows no other record's time). A source without a player
// of its own (NetEase) plays in whatever player the system's now-playing
// centre follows: its reader takes that player's track as its own.
class NowPlayingReader final : public PlayerReader {
    Q_OBJECT

public:
    enum class FollowedTracks { ignored, read };

    NowPlayingReader(MusicController& controller, MusicSource source,
                     FollowedTracks followed = FollowedTracks::ignored, QObject* parent = nullptr);

    PlayerReading reading() const override;

private:
    bool isOwn(const TrackInfo& track) const;

    MusicController& m_controller;
    MusicSource m_source;
    FollowedTracks m_followed;
};

} // namespace halvane

#pragma once

#include "library/player_reader.h"
#include "model/music_source.h"

namespace halvane {

class MusicController;

// The now-playing controller's reading of one source's tracks: its play
// state, and the current track's position, length and title while that
// track is one of `source`'s (else no time and no title: a source that has
// played nothing shows no other record's time).
class NowPlayingReader final : public PlayerReader {
    Q_OBJECT

public:
    NowPlayingReader(MusicController& controller, MusicSource source, QObject* parent = nullptr);

    PlayerReading reading() const override;

private:
    MusicController& m_controller;
    MusicSource m_source;
};

} // namespace halvane

#pragma once

#include "library/handed_player_reader.h"

namespace halvane {

class SpotifySource;

// The Spotify player as the views read it: the provider's play state and
// clock, with the now-playing track's length while the provider knows none,
// and the now-playing track's title (the Spotify app's, once it moves on).
// The now-playing reading is handed in once the controller exists.
class SpotifyPlayerReader final : public PlayerReader {
    Q_OBJECT

public:
    explicit SpotifyPlayerReader(SpotifySource& provider, QObject* parent = nullptr);

    // The now-playing controller's reading of Spotify tracks (not owned).
    void setNowPlaying(const PlayerReader* nowPlaying) { m_nowPlaying.hand(nowPlaying); }

    PlayerReading reading() const override;

private:
    SpotifySource& m_provider;
    HandedPlayerReader m_nowPlaying;
};

} // namespace halvane

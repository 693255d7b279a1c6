#pragma once

#include "library/player_commands.h"

namespace halvane {

class LocalMusicSource;

// The local files' player as the now-playing controller commands it: it
// keeps no list of its own to step through, and toggles play/pause.
class LocalPlayerCommands final : public PlayerCommands {
public:
    explicit LocalPlayerCommands(LocalMusicSource& player) : m_player(player) {}

    void step(int) override {}
    void toggle(bool play, const TrackInfo& shown) override;

private:
    LocalMusicSource& m_player;
};

} // namespace halvane

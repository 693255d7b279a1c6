#pragma once

#include "library/player_commands.h"
#include "model/music_source.h"

namespace halvane {

// The player commands of every place a now-playing record plays, looked up
// by its MusicSource. Holds none; each must outlive the lookup.
class PlayerCommandsBySource final {
public:
    struct Players {
        PlayerCommands& demo;
        PlayerCommands& netease;
        PlayerCommands& appleMusic;
        PlayerCommands& spotify;
        PlayerCommands& localFiles;
        PlayerCommands& qqMusic;
        PlayerCommands& systemMedia;
    };

    explicit PlayerCommandsBySource(const Players& players) : m_players(players) {}

    // The commands of `source`.
    PlayerCommands& of(MusicSource source) const;

private:
    Players m_players;
};

} // namespace halvane

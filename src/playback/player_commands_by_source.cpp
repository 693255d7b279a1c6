/*
 * Maps a record's MusicSource to the player commands that were handed in for it, returning a
 * reference the lookup doesn't own.
 */
#include "playback/player_commands_by_source.h"

namespace halvane {

PlayerCommands& PlayerCommandsBySource::of(MusicSource source) const
{
    switch (source) {
    case MusicSource::demo:
        return m_players.demo;
    case MusicSource::netease:
        return m_players.netease;
    case MusicSource::appleMusic:
        return m_players.appleMusic;
    case MusicSource::spotify:
        return m_players.spotify;
    case MusicSource::localFiles:
        return m_players.localFiles;
    case MusicSource::qqMusic:
        return m_players.qqMusic;
    case MusicSource::systemMedia:
        return m_players.systemMedia;
    }
    // Reached only by a value outside the enumerators, which gets the demo commands.
    return m_players.demo;
}

} // namespace halvane

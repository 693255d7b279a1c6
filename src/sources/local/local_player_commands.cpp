/*
 * Forwards the toggle to the local source and ignores both arguments.
 */
#include "sources/local/local_player_commands.h"

#include "sources/local/local_music_source.h"

namespace halvane {

void LocalPlayerCommands::toggle(bool, const TrackInfo&)
{
    m_player.togglePlayPause();
}

} // namespace halvane

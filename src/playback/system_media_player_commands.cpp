/*
 * Passes transport commands to the now-playing centre by name; a step's sign alone picks the
 * direction, zero meaning next.
 */
#include "playback/system_media_player_commands.h"

#include "library/system_now_playing.h"

namespace halvane {

void SystemMediaPlayerCommands::step(int delta)
{
    m_centre.send({delta < 0 ? QStringLiteral("previous-track") : QStringLiteral("next-track")});
}

void SystemMediaPlayerCommands::toggle(bool, const TrackInfo&)
{
    m_centre.send({QStringLiteral("toggle-play-pause")});
}

} // namespace halvane

/*
 * Turns player commands into the text commands "previous track", "next track" and "playpause" for
 * one scripted application.
 */
#include "library/scripted_player_commands.h"

#include "platform/scripted_app_commands.h"

namespace halvane {

void ScriptedPlayerCommands::step(int delta)
{
    // Only the sign counts: -3 goes back one track, and 0 goes forward.
    m_app.send(delta < 0 ? QStringLiteral("previous track") : QStringLiteral("next track"));
}

void ScriptedPlayerCommands::toggle(bool, const TrackInfo&)
{
    m_app.send(QStringLiteral("playpause"));
}

} // namespace halvane

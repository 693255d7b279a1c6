/*
 * Passes the player's step, start and toggle requests to `ncm-cli` or the now-playing centre; the
 * id kept by start() steers later toggles.
 */
#include "sources/netease/netease_player_commands.h"

#include "library/system_now_playing.h"
#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli.h"

namespace halvane {

void NetEasePlayerCommands::step(int delta)
{
    m_cli.runDetached(delta < 0 ? NcmCliCommands::previous() : NcmCliCommands::next());
}

void NetEasePlayerCommands::start(const TrackInfo& track)
{
    m_lastStartedId = track.id;
    m_cli.play(track);
}

void NetEasePlayerCommands::toggle(bool play, const TrackInfo& shown)
{
    // A shown record without an encrypted id is not started here, so play falls through to a plain
    // resume.
    if (play && shown.neteaseEncryptedId && m_lastStartedId != shown.id)
        start(shown);
    else if (m_centre.isAvailable())
        m_centre.send({play ? QStringLiteral("play") : QStringLiteral("pause")});
    else
        m_cli.runDetached(play ? NcmCliCommands::resume() : NcmCliCommands::pause());
}

} // namespace halvane

#include "sources/spotify/store_spotify_playback_host.h"

#include "library/record_library_store.h"
#include "platform/scripted_app_commands.h"

namespace halvane {

bool StoreSpotifyPlaybackHost::isSpotifyBackendActive() const
{
    return m_store().backend() == LibraryBackend::spotify;
}

void StoreSpotifyPlaybackHost::sendSpotifyCommand(const QString& command)
{
    m_app.send(command);
}

} // namespace halvane

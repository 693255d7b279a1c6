#include "sources/spotify/store_spotify_playback_host.h"

#include "library/record_library_store.h"
#include "library/now_playing_target.h"

namespace halvane {

bool StoreSpotifyPlaybackHost::isSpotifyBackendActive() const
{
    return m_store().backend() == LibraryBackend::spotify;
}

void StoreSpotifyPlaybackHost::sendSpotifyCommand(const QString& command)
{
    m_nowPlaying.sendSpotifyCommand(command);
}

} // namespace halvane

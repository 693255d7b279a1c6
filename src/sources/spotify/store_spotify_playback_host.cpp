/*
 * Passes Spotify playback's calls on to the record store and the Spotify app, keeping no playback
 * state of its own.
 */
#include "sources/spotify/store_spotify_playback_host.h"

#include "library/record_library_store.h"
#include "platform/scripted_app_commands.h"

namespace halvane {

bool StoreSpotifyPlaybackHost::isSpotifyBackendActive() const
{
    return m_store().backend() == LibraryBackend::spotify;
}

void StoreSpotifyPlaybackHost::showFailure(const QString& text)
{
    RecordLibraryStore& store = m_store();
    // A failure that arrives while another backend is active is dropped.
    if (store.backend() == LibraryBackend::spotify)
        store.showSourceFailure(text);
}

void StoreSpotifyPlaybackHost::sendSpotifyCommand(const QString& command)
{
    m_app.send(command);
}

} // namespace halvane

/*
 * Passes the settings window's requests on to the record store. Clearing the shelf is the one
 * request made up of several store calls.
 */
#include "app/store_settings_library.h"

#include "library/record_library_store.h"

namespace halvane {

LibraryBackend StoreSettingsLibrary::backend() const
{
    return m_store.backend();
}

void StoreSettingsLibrary::switchBackend(LibraryBackend backend)
{
    m_store.switchBackend(backend);
}

void StoreSettingsLibrary::chooseLocalFolderAndSync()
{
    m_store.chooseLocalFolderAndSync(false);
}

void StoreSettingsLibrary::syncLibrary(const std::optional<QString>& playlistId)
{
    m_store.syncLibrary(playlistId);
}

void StoreSettingsLibrary::disconnectCurrentBackend()
{
    m_store.disconnectCurrentBackend();
}

void StoreSettingsLibrary::clearShelf()
{
    // The display items are rebuilt after the tracks are emptied, and the cache is saved last,
    // when tracks and playlists have both been set empty.
    m_store.setTracks({});
    m_store.rebuildDisplayItems();
    m_store.setPlaylists({});
    m_store.saveCache();
}

} // namespace halvane

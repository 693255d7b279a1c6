#include "app/store_settings_library.h"

#include "library/record_library_store.h"
#include "platform/logging.h"

namespace halvane {

LibraryBackend StoreSettingsLibrary::backend() const
{
    return m_store.backend();
}

void StoreSettingsLibrary::switchBackend(LibraryBackend backend)
{
    // The store cannot switch sources yet.
    qCWarning(lcApp, "switching to %s is not available yet", qUtf8Printable(rawValue(backend)));
}

void StoreSettingsLibrary::setSelectedPlaylistId(const QString& id)
{
    m_store.setSelectedPlaylistId(id);
}

void StoreSettingsLibrary::syncLibrary(const std::optional<QString>&)
{
    // The store cannot sync yet.
    qCWarning(lcApp, "library sync is not available yet");
}

void StoreSettingsLibrary::disconnectCurrentBackend()
{
    // The store cannot disconnect yet.
    qCWarning(lcApp, "disconnecting the library source is not available yet");
}

void StoreSettingsLibrary::clearShelf()
{
    m_store.setTracks({});
    m_store.rebuildDisplayItems();
    m_store.setPlaylists({});
    m_store.saveCache();
}

} // namespace halvane

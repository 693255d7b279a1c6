/*
 * Passes each shelf question and step straight to the record store and returns the store's answer
 * unchanged. It keeps no copy, so a caller sees the store's state at the time of the call.
 */
#include "playback/store_library_shelf.h"

#include "library/record_library_store.h"

namespace halvane {

LibraryBackend StoreLibraryShelf::backend() const
{
    return m_store.backend();
}

QList<RecordAlbumItem> StoreLibraryShelf::filteredItems() const
{
    return m_store.filteredItems();
}

std::optional<QString> StoreLibraryShelf::playingAlbumId() const
{
    return m_store.playingAlbumId();
}

std::optional<int> StoreLibraryShelf::playNext(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    return m_store.playNext(items, fallbackIndex);
}

std::optional<int> StoreLibraryShelf::playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    return m_store.playPrevious(items, fallbackIndex);
}

} // namespace halvane

/*
 * Lets playback code work against the LibraryShelf interface while a RecordLibraryStore does the
 * work. The adapter holds the store by reference, so the store must outlive it; playNext and
 * playPrevious may return no index.
 */
#pragma once

#include "playback/library_shelf.h"

namespace halvane {

class RecordLibraryStore;

// The controller's view of the record store.
class StoreLibraryShelf final : public LibraryShelf {
public:
    explicit StoreLibraryShelf(RecordLibraryStore& store) : m_store(store) {}

    LibraryBackend backend() const override;
    QList<RecordAlbumItem> filteredItems() const override;
    std::optional<QString> playingAlbumId() const override;
    std::optional<int> playNext(const QList<RecordAlbumItem>& items, int fallbackIndex) override;
    std::optional<int> playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex) override;

private:
    RecordLibraryStore& m_store;
};

} // namespace halvane

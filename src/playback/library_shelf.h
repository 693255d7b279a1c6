#pragma once

#include "model/library_backend.h"
#include "model/record_album_item.h"

#include <QList>

#include <optional>

namespace halvane {

// What the now-playing controller needs of the record store: the active
// library source, the shelf as shown and stepping along it. Main thread.
class LibraryShelf {
public:
    virtual ~LibraryShelf() = default;

    virtual LibraryBackend backend() const = 0;
    virtual QList<RecordAlbumItem> filteredItems() const = 0;
    virtual std::optional<QString> playingAlbumId() const = 0;
    // Start the next or previous track by the playback order; the index of
    // the record now playing, or nothing for an empty list.
    virtual std::optional<int> playNext(const QList<RecordAlbumItem>& items, int fallbackIndex) = 0;
    virtual std::optional<int> playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex) = 0;
};

} // namespace halvane

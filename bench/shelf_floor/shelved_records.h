#pragma once

#include "library/library_cache_file.h"
#include "library/shelf_builder.h"

#include <QString>

#include <optional>

namespace halvane::bench {

// The least work behind records on the stage: reads and decodes the library
// cache file at `path` and shelves its tracks (records, genre counts), then
// returns the records the shop's first shelf shows; nothing when the file
// does not read.
inline std::optional<QList<RecordAlbumItem>> shelvedRecords(const QString& path)
{
    const std::optional<PersistedLibraryPayload> payload = LibraryCacheFile::read(path);
    if (!payload)
        return std::nullopt;
    ShelfBuilder builder;
    builder.setTracks(payload->tracks);
    const ShelfContents shelf = builder.build(payload->customGenres, BrowseGroupingMode::byAlbum, QString());
    return ShelfBuilder::filter(shelf.allDisplayItems, GenreShelf::all, std::nullopt);
}

} // namespace halvane::bench

#pragma once

#include "library/library_cache_file.h"
#include "library/shelf_builder.h"

#include <QString>

#include <optional>

namespace halvane::bench {

// A library cache file decoded and shelved: its content and the shelf built
// from its tracks (records, genre counts) for browsing by album.
struct ShelvedLibrary {
    PersistedLibraryPayload payload;
    ShelfContents shelf;
};

// Reads and decodes the library cache file at `path` and shelves its tracks;
// nothing when the file does not read.
inline std::optional<ShelvedLibrary> shelvedLibrary(const QString& path)
{
    std::optional<PersistedLibraryPayload> payload = LibraryCacheFile::read(path);
    if (!payload)
        return std::nullopt;
    ShelvedLibrary library{std::move(*payload), {}};
    ShelfBuilder builder;
    builder.setTracks(library.payload.tracks);
    library.shelf = builder.build(library.payload.customGenres, BrowseGroupingMode::byAlbum, QString());
    return library;
}

// The least work behind records on the stage: reads and decodes the library
// cache file at `path` and shelves its tracks (records, genre counts), then
// returns the records the shop's first shelf shows; nothing when the file
// does not read.
inline std::optional<QList<RecordAlbumItem>> shelvedRecords(const QString& path)
{
    const std::optional<ShelvedLibrary> library = shelvedLibrary(path);
    if (!library)
        return std::nullopt;
    return ShelfBuilder::filter(library->shelf.allDisplayItems, GenreShelf::all, std::nullopt);
}

} // namespace halvane::bench

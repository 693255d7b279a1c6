#pragma once

#include "library/persisted_library_payload.h"
#include "library/shelf_builder.h"
#include "model/browse_grouping_mode.h"

#include <QString>

namespace halvane {

// A library cache file's content with its shelf already built: the builder
// holding the payload's tracks and the records for one grouping and search.
// Made on the worker that read the file, so the GUI thread only adopts it.
// Its members are implicitly shared values, safe to hand between threads.
struct CachedShelf {
    PersistedLibraryPayload payload;
    ShelfBuilder builder;
    ShelfContents contents;          // built for `mode` and `searchQuery`
    BrowseGroupingMode mode = BrowseGroupingMode::byAlbum;
    QString searchQuery;

    // Builds the shelf of `payload` with its custom genres.
    static CachedShelf build(PersistedLibraryPayload payload, BrowseGroupingMode mode, const QString& searchQuery);
};

} // namespace halvane

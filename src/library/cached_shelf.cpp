/*
 * Builds a shelf in one call from a loaded payload.
 */
#include "library/cached_shelf.h"

namespace halvane {

CachedShelf CachedShelf::build(PersistedLibraryPayload payload, BrowseGroupingMode mode, const QString& searchQuery)
{
    CachedShelf shelf;
    shelf.payload = std::move(payload);
    shelf.mode = mode;
    shelf.searchQuery = searchQuery;
    // Reads the tracks from shelf.payload, because the parameter has been moved from by now.
    shelf.builder.setTracks(shelf.payload.tracks);
    shelf.contents = shelf.builder.build(shelf.payload.customGenres, mode, searchQuery);
    return shelf;
}

} // namespace halvane

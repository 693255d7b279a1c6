/*
 * Hands out the installed record store instead of creating one here.
 */
#include "library/record_library_store.h"

#include "platform/installed.h"

namespace halvane {

RecordLibraryStore& RecordLibraryStore::shared()
{
    return Installed<RecordLibraryStore>::require("RecordLibraryStore");
}

} // namespace halvane

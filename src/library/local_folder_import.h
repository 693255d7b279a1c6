#pragma once

namespace halvane {

class RecordLibraryStore;

// The local source's folder import as the record store's callers start and
// stop it, through the store, which hands itself in. GUI thread.
class LocalFolderImport {
public:
    virtual ~LocalFolderImport() = default;

    // Lets the user choose folders, switches to the local source and imports.
    virtual void chooseFolderAndSync(RecordLibraryStore& store, bool replace) = 0;
    // Stops the running import while the local source is active; the shelf
    // stays as it was.
    virtual void cancelImport(RecordLibraryStore& store) = 0;
};

} // namespace halvane

#pragma once

#include "library/library_source.h"

#include <QHash>

namespace halvane {

// The application's library sources, one per LibraryBackend, looked up by
// backend. Holds no source; each must outlive the lookup.
class LibrarySources final {
public:
    LibrarySources(LibrarySource& appleMusic, LibrarySource& localFiles, LibrarySource& netease, LibrarySource& spotify);

    // The source of `backend`.
    LibrarySource& of(LibraryBackend backend) const;

private:
    QHash<LibraryBackend, LibrarySource*> m_sources;
};

} // namespace halvane

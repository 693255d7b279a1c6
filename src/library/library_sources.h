#pragma once

#include "library/library_source.h"

#include <QHash>

#include <optional>

namespace halvane {

// The application's library sources, one per LibraryBackend, looked up by
// backend. Holds no source; each must outlive the lookup.
class LibrarySources final {
public:
    LibrarySources(LibrarySource& appleMusic, LibrarySource& localFiles, LibrarySource& netease, LibrarySource& spotify);

    // The source of `backend`.
    LibrarySource& of(LibraryBackend backend) const;

    // Tells each source whether it is the active one now that `backend` is
    // (only those whose answer changed are told).
    void activate(LibraryBackend backend);

private:
    QHash<LibraryBackend, LibrarySource*> m_sources;
    std::optional<LibraryBackend> m_active;
};

} // namespace halvane

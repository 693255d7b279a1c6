/*
 * Finds a source by its backend and passes activity on, telling the source being left before the
 * one entered.
 */
#include "library/library_sources.h"

namespace halvane {

LibrarySources::LibrarySources(LibrarySource& appleMusic, LibrarySource& localFiles, LibrarySource& netease,
                               LibrarySource& spotify)
{
    for (LibrarySource* source : {&appleMusic, &localFiles, &netease, &spotify})
        m_sources.insert(source->backend(), source);
    // Two sources reporting one backend would leave 3 entries, and of() needs an entry for the
    // backend it dereferences.
    Q_ASSERT(m_sources.size() == 4);
}

LibrarySource& LibrarySources::of(LibraryBackend backend) const
{
    return *m_sources.value(backend);
}

void LibrarySources::activate(LibraryBackend backend)
{
    if (m_active == backend)
        return;
    if (m_active)
        of(*m_active).setActive(false);
    m_active = backend;
    of(backend).setActive(true);
}

} // namespace halvane

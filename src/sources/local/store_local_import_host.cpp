/*
 * Passes the local import's calls to the bound store. The binding can be replaced at any time and
 * does not own the store; code that outlives a call checks through the guard whether its results
 * still belong on the shelf.
 */
#include "sources/local/store_local_import_host.h"

#include "library/record_library_store.h"

namespace halvane {

void StoreLocalImportHost::bind(RecordLibraryStore& store)
{
    m_store = &store;
}

RecordLibraryStore& StoreLocalImportHost::store() const
{
    // The pointer turns null when the store is destroyed, so debug builds also stop here on a call
    // made after that.
    Q_ASSERT(m_store);
    return *m_store;
}

LibrarySyncHost& StoreLocalImportHost::sync()
{
    return store();
}

bool StoreLocalImportHost::isLocalActive() const
{
    return store().backend() == LibraryBackend::localFiles;
}

void StoreLocalImportHost::switchToLocal()
{
    store().switchBackend(LibraryBackend::localFiles);
}

void StoreLocalImportHost::syncLibrary(const QString& playlistId)
{
    store().syncLibrary(playlistId);
}

QString StoreLocalImportHost::selectedPlaylistId() const
{
    return store().selectedPlaylistId();
}

QList<LibraryTrack> StoreLocalImportHost::tracks() const
{
    return store().tracks();
}

void StoreLocalImportHost::setTracks(const QList<LibraryTrack>& tracks)
{
    store().setTracks(tracks);
}

void StoreLocalImportHost::saveCache()
{
    store().saveCache();
}

std::function<bool()> StoreLocalImportHost::localShelfGuard()
{
    RecordLibraryStore& store = this->store();
    const QPointer<RecordLibraryStore> self(&store);
    // Copied now, so that a later session change makes the guard return false.
    const quint64 session = store.session();
    return [self, session] {
        // The null test comes first because the other two dereference the store.
        return self && self->session() == session && self->backend() == LibraryBackend::localFiles;
    };
}

} // namespace halvane

#pragma once

#include "sources/local/local_import_host.h"

#include <QPointer>

#include <functional>

namespace halvane {

class RecordLibraryStore;

// The local import's view of the record store: the store that last called
// on the local source (the application has one). Every call needs a bound
// store that is still there; the local source binds the store on each of
// the store's calls before it starts any work for it.
class StoreLocalImportHost final : public LocalImportHost {
public:
    void bind(RecordLibraryStore& store);

    LibrarySyncHost& sync() override;
    bool isLocalActive() const override;
    void switchToLocal() override;
    void syncLibrary(const QString& playlistId) override;
    QString selectedPlaylistId() const override;
    QList<LibraryTrack> tracks() const override;
    void setTracks(const QList<LibraryTrack>& tracks) override;
    void saveCache() override;
    std::function<bool()> localShelfGuard() override;

private:
    RecordLibraryStore& store() const;

    QPointer<RecordLibraryStore> m_store;
};

} // namespace halvane

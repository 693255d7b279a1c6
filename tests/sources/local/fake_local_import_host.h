#pragma once

#include "sources/local/local_import_host.h"
#include "support/fake_library_sync_host.h"

#include <QPointer>

namespace halvane::test {

// The record store as the local import sees it: a fake sync host with a
// shelf of tracks. Bump `shelfSession` (or leave the local source) to end
// the local shelf that running work was started for.
class FakeLocalImportHost final : public FakeLibrarySyncHost, public LocalImportHost {
public:
    bool localActive = true;
    QList<LibraryTrack> shelf;
    quint64 shelfSession = 0;
    int switches = 0;
    int saves = 0;
    int shelfChanges = 0;   // setTracks calls
    QStringList syncRequests;

    LibrarySyncHost& sync() override { return *this; }
    bool isLocalActive() const override { return localActive; }
    void switchToLocal() override
    {
        ++switches;
        localActive = true;
    }
    void syncLibrary(const QString& playlistId) override { syncRequests.append(playlistId); }
    QString selectedPlaylistId() const override { return selected; }
    QList<LibraryTrack> tracks() const override { return shelf; }
    void shelveTracks(const QList<LibraryTrack>& tracks, const ShelvedText& text) override
    {
        FakeLibrarySyncHost::shelveTracks(tracks, text);
        shelf = tracks;
    }
    void setTracks(const QList<LibraryTrack>& tracks) override
    {
        ++shelfChanges;
        shelf = tracks;
    }
    void saveCache() override { ++saves; }
    std::function<bool()> localShelfGuard() override
    {
        const QPointer<FakeLocalImportHost> self(this);
        const quint64 session = shelfSession;
        return [self, session] { return self && self->shelfSession == session && self->localActive; };
    }
};

} // namespace halvane::test

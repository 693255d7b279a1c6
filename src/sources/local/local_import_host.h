#pragma once

#include "model/library_track.h"

#include <QList>
#include <QString>

#include <functional>

namespace halvane {

class LibrarySyncHost;

// What the local import needs of the record store besides its sync runs:
// the shelf it fills and covers, and the switch to the local source. GUI
// thread.
class LocalImportHost {
public:
    virtual ~LocalImportHost() = default;

    // Where the import's sync runs go.
    virtual LibrarySyncHost& sync() = 0;

    // The local source is the active one.
    virtual bool isLocalActive() const = 0;
    // Switches to the local source, with everything a switch does; when it
    // is active already, stores it again as the user's choice.
    virtual void switchToLocal() = 0;
    // Syncs the active source (dropped while a sync runs).
    virtual void syncLibrary(const QString& playlistId) = 0;
    virtual QString selectedPlaylistId() const = 0;

    virtual QList<LibraryTrack> tracks() const = 0;
    virtual void setTracks(const QList<LibraryTrack>& tracks) = 0;
    virtual void saveCache() = 0;
    // True while the shelf stays the local shelf it is now: no switch, no
    // disconnect, the store still there.
    virtual std::function<bool()> localShelfGuard() = 0;
};

} // namespace halvane

#pragma once

#include "model/library_backend.h"

#include <QObject>
#include <QString>

#include <optional>

namespace halvane {

// What the onboarding pages read of the record store and ask of it. The
// application implements it over the store; tests give a fake. GUI thread.
//
// `changed()` is emitted whenever any value read here may have changed.
class OnboardingLibrary : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~OnboardingLibrary() override = default;

    virtual LibraryBackend backend() const = 0;
    // The library is still being read at start-up.
    virtual bool isLoading() const = 0;
    virtual bool isSyncing() const = 0;
    // The sync's current step or its closing message (stays after the sync).
    virtual QString syncProgressText() const = 0;
    // The last sync failed, or the source failed since in a way the user
    // must act on: `syncProgressText` says why.
    virtual bool syncFailed() const = 0;
    virtual int trackCount() const = 0;
    // How many syncs have started so far (a sync that started and already
    // ended counts too).
    virtual quint64 syncsStarted() const = 0;

    // Makes `backend` the active source with all of the switch's effects
    // (pause, empty shelf, cache load, a sync when the shelf stays empty).
    virtual void switchBackend(LibraryBackend backend) = 0;
    // Syncs the active source; dropped while a sync runs.
    virtual void syncLibrary(const std::optional<QString>& playlistId) = 0;
    // Lets the user add music folders; when some were chosen, makes local
    // files the active source and syncs all of its tracks.
    virtual void chooseLocalFolderAndSync() = 0;

Q_SIGNALS:
    void changed();
};

} // namespace halvane

#pragma once

#include "model/library_backend.h"

#include <QString>

#include <optional>

namespace halvane {

// What the settings window does to the record store.
class SettingsLibrary {
public:
    virtual ~SettingsLibrary() = default;

    virtual LibraryBackend backend() const = 0;
    // Makes `backend` the active source, with the switch's own effects.
    virtual void switchBackend(LibraryBackend backend) = 0;
    // Syncs the active source (a playlist, or none: the sync keeps or picks one).
    virtual void syncLibrary(const std::optional<QString>& playlistId) = 0;
    // Deletes the active source's cache and stored choice and empties the shelf.
    virtual void disconnectCurrentBackend() = 0;
    // Empties the shelf and the playlist list and saves the empty shelf, so
    // that nothing comes back at the next start.
    virtual void clearShelf() = 0;
    // Lets the user add music folders, then makes local files the active
    // source and syncs all of its tracks; nothing when the choice is cancelled.
    virtual void chooseLocalFolderAndSync() = 0;
};

} // namespace halvane

/*
 * Implements SettingsLibrary on top of a RecordLibraryStore by holding a reference to it, so code
 * that uses the interface does not depend on the store.
 */
#pragma once

#include "app/settings_library.h"

namespace halvane {

class RecordLibraryStore;

// The settings window's view of the record store.
class StoreSettingsLibrary : public SettingsLibrary {
public:
    explicit StoreSettingsLibrary(RecordLibraryStore& store) : m_store(store) {}

    LibraryBackend backend() const override;
    void switchBackend(LibraryBackend backend) override;
    void chooseLocalFolderAndSync() override;
    void syncLibrary(const std::optional<QString>& playlistId) override;
    void disconnectCurrentBackend() override;
    void clearShelf() override;

private:
    // Not owned: the store must outlive this object.
    RecordLibraryStore& m_store;
};

} // namespace halvane

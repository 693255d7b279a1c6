/*
 * Declares the adapter that answers the onboarding's questions from a live RecordLibraryStore and
 * adds a count of sync starts to them.
 */
#pragma once

#include "onboarding/onboarding_library.h"

namespace halvane {

class RecordLibraryStore;

// The onboarding's view of the application's record store.
class StoreOnboardingLibrary final : public OnboardingLibrary {
    Q_OBJECT
public:
    explicit StoreOnboardingLibrary(RecordLibraryStore& store, QObject* parent = nullptr);

    LibraryBackend backend() const override;
    bool isLoading() const override;
    bool isSyncing() const override;
    QString syncProgressText() const override;
    bool syncFailed() const override;
    int trackCount() const override;
    quint64 syncsStarted() const override { return m_syncsStarted; }
    void switchBackend(LibraryBackend backend) override;
    void syncLibrary(const std::optional<QString>& playlistId) override;
    void chooseLocalFolderAndSync() override;

private:
    // Not owned: the store must outlive this object, since every query reads through the
    // reference.
    RecordLibraryStore& m_store;
    // Grows by one per sync start and is never reset, so a caller can compare two readings to
    // notice a new sync.
    quint64 m_syncsStarted = 0;
};

} // namespace halvane

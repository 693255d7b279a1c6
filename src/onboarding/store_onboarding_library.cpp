/*
 * Adapts the record store to the interface the onboarding works with. Queries and commands are
 * forwarded to the store at call time, so no state is cached here that could go stale. Six of the
 * store's change signals are merged into the one signal changed, after which listeners ask again
 * for what they need. The one thing kept here is the count of syncs started.
 */
#include "onboarding/store_onboarding_library.h"

#include "library/record_library_store.h"

namespace halvane {

StoreOnboardingLibrary::StoreOnboardingLibrary(RecordLibraryStore& store, QObject* parent)
    : OnboardingLibrary(parent)
    , m_store(store)
{
    // The loop deduces one type for the list, so a signal added here must have the same signature
    // as the others.
    for (const auto signal : {&RecordLibraryStore::backendChanged, &RecordLibraryStore::isLoadingChanged,
                              &RecordLibraryStore::isSyncingChanged,
                              &RecordLibraryStore::syncProgressTextChanged, &RecordLibraryStore::syncFailedChanged,
                              &RecordLibraryStore::tracksChanged}) {
        connect(&store, signal, this, &OnboardingLibrary::changed);
    }
    connect(&store, &RecordLibraryStore::isSyncingChanged, this, [this] {
        // Counts starts, not ends: the signal also fires when a sync stops, and isSyncing is then
        // false. Going true, false, true adds 2. A sync already running at construction is not
        // counted.
        if (m_store.isSyncing())
            ++m_syncsStarted;
    });
}

LibraryBackend StoreOnboardingLibrary::backend() const { return m_store.backend(); }
bool StoreOnboardingLibrary::isLoading() const { return m_store.isLoading(); }
bool StoreOnboardingLibrary::isSyncing() const { return m_store.isSyncing(); }
QString StoreOnboardingLibrary::syncProgressText() const { return m_store.syncProgressText(); }
bool StoreOnboardingLibrary::syncFailed() const { return m_store.syncFailed(); }
int StoreOnboardingLibrary::trackCount() const { return int(m_store.tracks().size()); }
void StoreOnboardingLibrary::switchBackend(LibraryBackend backend) { m_store.switchBackend(backend); }

void StoreOnboardingLibrary::syncLibrary(const std::optional<QString>& playlistId)
{
    m_store.syncLibrary(playlistId);
}

void StoreOnboardingLibrary::chooseLocalFolderAndSync() { m_store.chooseLocalFolderAndSync(false); }

} // namespace halvane

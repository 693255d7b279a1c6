#pragma once

#include "sources/apple_music/apple_music_store_access.h"

namespace halvane {

class RecordLibraryStore;

// The Apple Music provider's view of the application's record store.
class StoreAppleMusicAccess final : public AppleMusicStoreAccess {
public:
    explicit StoreAppleMusicAccess(const RecordLibraryStore& store) : m_store(store) {}

    bool isAppleMusicActive() const override;
    std::optional<LibraryTrack> shelfTrack(const QString& id) const override;

private:
    const RecordLibraryStore& m_store;
};

} // namespace halvane

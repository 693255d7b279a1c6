/*
 * Answers from the record store at the moment of each call and keeps no copy, so the referenced
 * store must outlive this object.
 */
#include "sources/apple_music/store_apple_music_access.h"

#include "library/record_library_store.h"

namespace halvane {

bool StoreAppleMusicAccess::isAppleMusicActive() const
{
    return m_store.backend() == LibraryBackend::appleMusic;
}

// Scans the tracks in order; the first match is returned as a copy.
std::optional<LibraryTrack> StoreAppleMusicAccess::shelfTrack(const QString& id) const
{
    const QList<LibraryTrack> tracks = m_store.tracks();
    for (const LibraryTrack& track : tracks) {
        if (track.id == id)
            return track;
    }
    return std::nullopt;
}

} // namespace halvane

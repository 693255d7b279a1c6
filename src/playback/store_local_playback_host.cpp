/*
 * Gives local playback its access to the record store and, when one was handed over, the
 * now-playing controller. Store calls are passed straight on, while controller calls first check a
 * QPointer, which turns null when the controller is destroyed, and then do nothing.
 */
#include "playback/store_local_playback_host.h"

#include "library/record_library_store.h"

namespace halvane {

bool StoreLocalPlaybackHost::isLocalBackendActive() const
{
    return m_store.backend() == LibraryBackend::localFiles;
}

std::optional<QString> StoreLocalPlaybackHost::playingTrackId() const
{
    return m_store.playingTrackId();
}

QList<LibraryTrack> StoreLocalPlaybackHost::shelfTracks() const
{
    return m_store.tracks();
}

QList<RecordAlbumItem> StoreLocalPlaybackHost::filteredItems() const
{
    return m_store.filteredItems();
}

void StoreLocalPlaybackHost::playNext(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    // The index the store returns is dropped, as this interface has no use for it.
    m_store.playNext(items, fallbackIndex);
}

void StoreLocalPlaybackHost::playTrack(const RecordAlbumItem& item, int trackIndex)
{
    m_store.playTrack(item, trackIndex);
}

bool StoreLocalPlaybackHost::hasNowPlayingTrack() const
{
    return m_controller && m_controller->hasCurrentTrack();
}

void StoreLocalPlaybackHost::setNowPlayingPosition(double seconds)
{
    if (MusicController* controller = m_controller.data())
        controller->setCurrentTrackPosition(seconds);
}

void StoreLocalPlaybackHost::setNowPlayingLyrics(const QList<LyricLine>& lines)
{
    if (MusicController* controller = m_controller.data())
        controller->setCurrentTrackLyrics(lines);
}

std::optional<bool> StoreLocalPlaybackHost::nowPlayingIsPlaying() const
{
    if (const MusicController* controller = m_controller.data())
        return controller->isPlaying();
    // An empty answer means there is no controller, which a caller can tell apart from false, a
    // controller that is paused.
    return std::nullopt;
}

void StoreLocalPlaybackHost::setNowPlayingIsPlaying(bool playing)
{
    if (MusicController* controller = m_controller.data())
        controller->setIsPlaying(playing);
}

} // namespace halvane

#include "playback/store_local_playback_host.h"

#include "library/record_library_store.h"
#include "playback/music_controller.h"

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
    m_store.playNext(items, fallbackIndex);
}

void StoreLocalPlaybackHost::playTrack(const RecordAlbumItem& item, int trackIndex)
{
    m_store.playTrack(item, trackIndex);
}

bool StoreLocalPlaybackHost::hasNowPlayingTrack() const
{
    const MusicController* controller = MusicController::current();
    return controller && controller->hasCurrentTrack();
}

void StoreLocalPlaybackHost::setNowPlayingPosition(double seconds)
{
    if (MusicController* controller = MusicController::current())
        controller->setCurrentTrackPosition(seconds);
}

void StoreLocalPlaybackHost::setNowPlayingLyrics(const QList<LyricLine>& lines)
{
    if (MusicController* controller = MusicController::current())
        controller->setCurrentTrackLyrics(lines);
}

std::optional<bool> StoreLocalPlaybackHost::nowPlayingIsPlaying() const
{
    if (const MusicController* controller = MusicController::current())
        return controller->isPlaying();
    return std::nullopt;
}

void StoreLocalPlaybackHost::setNowPlayingIsPlaying(bool playing)
{
    if (MusicController* controller = MusicController::current())
        controller->setIsPlaying(playing);
}

} // namespace halvane

/*
 * Splits local playback's requests between two objects: shelf, backend and track choice go to the
 * record store, while position, lyrics, play state and messages go to the now-playing target. It
 * keeps no playback state of its own, so each answer is as current as the object behind it.
 */
#include "sources/local/store_local_playback_host.h"

#include "library/handed_now_playing_target.h"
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
    m_store.playNext(items, fallbackIndex);
}

void StoreLocalPlaybackHost::playTrack(const RecordAlbumItem& item, int trackIndex)
{
    m_store.playTrack(item, trackIndex);
}

bool StoreLocalPlaybackHost::hasNowPlayingTrack() const
{
    return m_nowPlaying.hasCurrentTrack();
}

void StoreLocalPlaybackHost::setNowPlayingPosition(double seconds)
{
    m_nowPlaying.setCurrentTrackPosition(seconds);
}

void StoreLocalPlaybackHost::setNowPlayingLyrics(const QList<LyricLine>& lines)
{
    m_nowPlaying.setCurrentTrackLyrics(lines);
}

std::optional<bool> StoreLocalPlaybackHost::nowPlayingIsPlaying() const
{
    // Keeps "no controller" apart from "paused": the caller gets an empty value for the first and
    // false for the second.
    if (!m_nowPlaying.handed())
        return std::nullopt;
    return m_nowPlaying.isPlaying();
}

void StoreLocalPlaybackHost::setNowPlayingIsPlaying(bool playing)
{
    m_nowPlaying.setIsPlaying(playing);
}

void StoreLocalPlaybackHost::showMessage(const QString& message)
{
    m_nowPlaying.showHUD(message);
    // The HUD message above is sent whichever backend is active; the store's status changes only
    // while its shelf shows local files.
    if (isLocalBackendActive())
        m_store.showSourceFailure(message);
}

} // namespace halvane

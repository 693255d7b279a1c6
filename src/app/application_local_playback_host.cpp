/*
 * Answers a local player's questions about the shelf from the library store, and passes its
 * position, lyrics and playing state on to the now-playing controller. Store calls go straight
 * through m_store. Controller calls look up MusicController::current() afresh each time, since it
 * may be null; without a controller the setters do nothing.
 */
#include "app/application_local_playback_host.h"

#include "library/record_library_store.h"
#include "playback/music_controller.h"

namespace halvane {

bool ApplicationLocalPlaybackHost::isLocalBackendActive() const
{
    return m_store.backend() == LibraryBackend::localFiles;
}

std::optional<QString> ApplicationLocalPlaybackHost::playingTrackId() const
{
    return m_store.playingTrackId();
}

QList<LibraryTrack> ApplicationLocalPlaybackHost::shelfTracks() const
{
    return m_store.tracks();
}

QList<RecordAlbumItem> ApplicationLocalPlaybackHost::filteredItems() const
{
    return m_store.filteredItems();
}

void ApplicationLocalPlaybackHost::playNext(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    m_store.playNext(items, fallbackIndex);
}

void ApplicationLocalPlaybackHost::playTrack(const RecordAlbumItem& item, int trackIndex)
{
    m_store.playTrack(item, trackIndex);
}

// The index has to lie inside the track list, so an empty list answers false even at index 0.
// setNowPlayingLyrics counts on this test before it uses the controller and its current track.
bool ApplicationLocalPlaybackHost::hasNowPlayingTrack() const
{
    const MusicController* music = MusicController::current();
    return music && music->currentIndex() >= 0 && music->currentIndex() < music->tracks().size();
}

void ApplicationLocalPlaybackHost::setNowPlayingPosition(double seconds)
{
    if (MusicController* music = MusicController::current())
        music->setCurrentPosition(seconds);
}

void ApplicationLocalPlaybackHost::setNowPlayingLyrics(const QList<LyricLine>& lines)
{
    if (hasNowPlayingTrack())
        MusicController::current()->applySyncedLyrics(lines, MusicController::current()->currentTrack().id);
}

// Empty means that there is no controller, which differs from false: a controller that is not
// playing.
std::optional<bool> ApplicationLocalPlaybackHost::nowPlayingIsPlaying() const
{
    const MusicController* music = MusicController::current();
    return music ? std::optional(music->isPlaying()) : std::nullopt;
}

void ApplicationLocalPlaybackHost::setNowPlayingIsPlaying(bool playing)
{
    if (MusicController* music = MusicController::current())
        music->setIsPlaying(playing);
}

} // namespace halvane

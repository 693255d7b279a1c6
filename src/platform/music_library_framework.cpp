/*
 * Answers library requests with one fixed failure text and hands out a player that drops its queue
 * and cannot start. The coroutines await nothing, so each finishes without suspending midway.
 * shared() stands apart from this: it looks up whichever implementation was installed.
 */
#include "platform/music_library_framework.h"

#include "platform/installed.h"

namespace halvane {

// A player with nothing to play: it stays stopped at 0 s.
class LinuxMusicLibraryFramework::UnavailablePlayer final : public ApplicationMusicPlayer {
public:
    void setQueue(const MusicLibrarySong&) override {}
    QCoro::Task<std::optional<QString>> prepareToPlay() override { co_return kUnavailable; }
    QCoro::Task<std::optional<QString>> play() override { co_return kUnavailable; }
    void pause() override {}
    Status playbackStatus() const override { return Status::stopped; }
    double playbackTime() const override { return 0; }
    void setPlaybackTime(double) override {}
};

MusicLibraryFramework& MusicLibraryFramework::shared()
{
    return Installed<MusicLibraryFramework>::require("MusicLibraryFramework");
}

LinuxMusicLibraryFramework::LinuxMusicLibraryFramework()
    : m_player(std::make_unique<UnavailablePlayer>())
{
}

// Defined here, where UnavailablePlayer is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
LinuxMusicLibraryFramework::~LinuxMusicLibraryFramework() = default;

QCoro::Task<MusicLibraryFramework::Authorization> LinuxMusicLibraryFramework::requestAuthorization()
{
    // The same answer as authorizationStatus(), given without asking the user.
    co_return Authorization::denied;
}

QCoro::Task<MusicLibraryResult<QList<MusicLibraryPlaylist>>> LinuxMusicLibraryFramework::fetchPlaylists(int)
{
    co_return MusicLibraryResult<QList<MusicLibraryPlaylist>>::failure(kUnavailable);
}

QCoro::Task<MusicLibraryResult<std::optional<MusicLibraryPlaylist>>> LinuxMusicLibraryFramework::fetchPlaylist(QString)
{
    // A failure, not a success holding nullopt: succeeded() would then be true, and the caller
    // would take it that the library was read and lacks this id.
    co_return MusicLibraryResult<std::optional<MusicLibraryPlaylist>>::failure(kUnavailable);
}

QCoro::Task<MusicLibraryResult<QList<MusicPlaylistEntry>>> LinuxMusicLibraryFramework::loadEntries(MusicLibraryPlaylist)
{
    co_return MusicLibraryResult<QList<MusicPlaylistEntry>>::failure(kUnavailable);
}

QCoro::Task<MusicLibraryResult<QList<MusicLibrarySong>>> LinuxMusicLibraryFramework::fetchRecentSongs(int)
{
    co_return MusicLibraryResult<QList<MusicLibrarySong>>::failure(kUnavailable);
}

QCoro::Task<MusicLibraryResult<std::optional<MusicLibrarySong>>> LinuxMusicLibraryFramework::fetchSong(QString)
{
    co_return MusicLibraryResult<std::optional<MusicLibrarySong>>::failure(kUnavailable);
}

ApplicationMusicPlayer& LinuxMusicLibraryFramework::applicationPlayer()
{
    // This object owns the player, so the reference must not outlive it.
    return *m_player;
}

} // namespace halvane

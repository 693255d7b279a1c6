#pragma once

#include "platform/application_music_player.h"
#include "platform/music_library_items.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace halvane {

// The system's music library: access authorization, the user's playlists
// and songs, and the application's own music player. Every request runs on
// the GUI thread and finishes there; none throws, a failure comes back as a
// result with its description. Linux has no such library, so its
// implementation reports access as denied.
class MusicLibraryFramework {
public:
    enum class Authorization { notDetermined, denied, restricted, authorized };

    virtual ~MusicLibraryFramework() = default;

    // Whether this system has such a library at all.
    virtual bool isAvailable() const { return true; }

    // The current status; never asks the user.
    virtual Authorization authorizationStatus() const = 0;
    // Asks the user when the status is not yet determined; the new status.
    virtual QCoro::Task<Authorization> requestAuthorization() = 0;

    // Up to `limit` playlists, in the library's order.
    virtual QCoro::Task<MusicLibraryResult<QList<MusicLibraryPlaylist>>> fetchPlaylists(int limit) = 0;
    // The playlist with this id, when the library has it.
    virtual QCoro::Task<MusicLibraryResult<std::optional<MusicLibraryPlaylist>>> fetchPlaylist(QString id) = 0;
    // The playlist's entries, in order.
    virtual QCoro::Task<MusicLibraryResult<QList<MusicPlaylistEntry>>> loadEntries(MusicLibraryPlaylist playlist) = 0;
    // Up to `limit` library songs, the most recently added first.
    virtual QCoro::Task<MusicLibraryResult<QList<MusicLibrarySong>>> fetchRecentSongs(int limit) = 0;
    // The library song with this id, when the library has it.
    virtual QCoro::Task<MusicLibraryResult<std::optional<MusicLibrarySong>>> fetchSong(QString id) = 0;

    virtual ApplicationMusicPlayer& applicationPlayer() = 0;

    // The application's framework (LinuxMusicLibraryFramework): the one the
    // composition root installed.
    static MusicLibraryFramework& shared();
};

// No music library exists here: access is always denied, every read fails
// and the player fails to prepare.
class LinuxMusicLibraryFramework final : public MusicLibraryFramework {
public:
    // The description every read fails with.
    static inline const QString kUnavailable = QStringLiteral("此系统没有 Apple Music 资料库");

    LinuxMusicLibraryFramework();
    ~LinuxMusicLibraryFramework() override;

    bool isAvailable() const override { return false; }
    Authorization authorizationStatus() const override { return Authorization::denied; }
    QCoro::Task<Authorization> requestAuthorization() override;
    QCoro::Task<MusicLibraryResult<QList<MusicLibraryPlaylist>>> fetchPlaylists(int limit) override;
    QCoro::Task<MusicLibraryResult<std::optional<MusicLibraryPlaylist>>> fetchPlaylist(QString id) override;
    QCoro::Task<MusicLibraryResult<QList<MusicPlaylistEntry>>> loadEntries(MusicLibraryPlaylist playlist) override;
    QCoro::Task<MusicLibraryResult<QList<MusicLibrarySong>>> fetchRecentSongs(int limit) override;
    QCoro::Task<MusicLibraryResult<std::optional<MusicLibrarySong>>> fetchSong(QString id) override;
    ApplicationMusicPlayer& applicationPlayer() override;

private:
    class UnavailablePlayer;
    std::unique_ptr<UnavailablePlayer> m_player;
};

} // namespace halvane

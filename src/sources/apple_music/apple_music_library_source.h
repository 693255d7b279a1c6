#pragma once

#include "library/library_source.h"
#include "sources/apple_music/apple_music_player_reader.h"
#include "sources/apple_music/music_app_poll.h"
#include "sources/apple_music/music_app_scripts.h"

namespace halvane {

class AppleMusicSource;
class LibrarySyncRun;
class ScriptRunner;
class Workspace;

// The Apple Music provider as a library source: its sync (with the store's
// cloud-library retry after a thin result), its player and its pause at
// quit (the provider's player and the Music app), and the Music app's poll
// for the now-playing state.
class AppleMusicLibrarySource final : public LibrarySource {
public:
    // The Music app's pause at quit: it may play what the provider no longer follows.
    static inline const QString kQuitPauseScript = MusicAppScripts::pause();
    // A sync that shelved this many tracks or fewer starts the store's
    // retry: the cloud library may still be arriving.
    static constexpr int kCloudRetryMaxTracks = 10;

    // The Music app is asked through `runner` while `workspace` sees it run.
    AppleMusicLibrarySource(AppleMusicSource& provider, ScriptRunner& runner, Workspace& workspace);

    LibraryBackend backend() const override { return LibraryBackend::appleMusic; }
    void startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId) override;
    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override;
    QCoro::Task<QList<LibraryTrack>> fetchTracks(QString playlistId) override;
    void play(RecordLibraryStore& store, const LibraryTrack& track, bool launching) override;
    void pauseWhenLeft() override;
    void stopWhenDisconnected() override;
    bool isPlaying() const override;
    QCoro::Task<> togglePlayPause() override;
    void seek(double seconds) override;
    std::optional<QString> lastError() const override;
    const PlayerReader& reader() const override { return m_reader; }
    // The provider follows its engine only while the source is active.
    void setActive(bool active) override;
    // The provider's engine, while it has a song.
    std::optional<OwnPlayerTrack> ownPlayerTrack() const override;
    LiveTrackPoll* appPoll() override { return &m_appPoll; }
    void pauseAtQuit(const QuitPauseTools& tools) override;

private:
    QCoro::Task<> sync(LibrarySyncRun run, std::optional<QString> requestedPlaylistId);

    AppleMusicSource& m_provider;
    AppleMusicPlayerReader m_reader;
    MusicAppPoll m_appPoll;
};

} // namespace halvane

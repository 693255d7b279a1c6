#pragma once

#include "library/library_source.h"
#include "sources/spotify/spotify_app_poll.h"
#include "sources/spotify/spotify_player_reader.h"

namespace halvane {

class LibrarySyncRun;
class NowPlayingTarget;
class ScriptRunner;
class ScriptedAppCommands;
class SpotifySource;
class Workspace;

// The Spotify provider as a library source: its sync (liked songs, else the
// first playlist with tracks), its Web API player, the Spotify app's poll
// for the now-playing state and the app's pause at quit.
class SpotifyLibrarySource final : public LibrarySource {
public:
    static inline const QString kQuitPauseScript =
        QStringLiteral("if application \"Spotify\" is running then tell application \"Spotify\" to pause");
    static inline const QString kPlaylistsLeftOutNotice =
        QStringLiteral("Spotify 歌单过多：只读取了前 1000 个，其余未列出");

    // Tells `nowPlaying` (the now-playing controller) when the source is
    // disconnected and pauses the Spotify app through `app` when it is left;
    // the app is asked through `runner` while `workspace` sees it run.
    SpotifyLibrarySource(SpotifySource& provider, NowPlayingTarget& nowPlaying, ScriptedAppCommands& app,
                         ScriptRunner& runner, Workspace& workspace);

    LibraryBackend backend() const override { return LibraryBackend::spotify; }
    void startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId) override;
    void play(RecordLibraryStore& store, const LibraryTrack& track, bool launching) override;
    void pauseWhenLeft() override;
    void stopWhenDisconnected() override;
    bool isPlaying() const override;
    QCoro::Task<> togglePlayPause() override;
    void seek(double seconds) override;
    // The now-playing controller follows the new state without a HUD text.
    bool announcesToggle() const override { return false; }
    std::optional<QString> lastError() const override;
    // The provider's playlists were cut at its page cap.
    std::optional<QString> playlistNotice() const override;
    const PlayerReader& reader() const override { return m_reader; }
    // The now-playing controller's reading of Spotify tracks (not owned;
    // none while no controller exists).
    void setNowPlaying(const PlayerReader* nowPlaying) { m_reader.setNowPlaying(nowPlaying); }
    LiveTrackPoll* appPoll() override { return &m_appPoll; }
    void pauseAtQuit(const QuitPauseTools& tools) override;

private:
    // Calls that may suspend are made first and awaited apart: g++ 12
    // destroys the argument temporaries of an awaited call twice when the
    // call suspends.
    QCoro::Task<> sync(LibrarySyncRun run, std::optional<QString> requestedPlaylistId);
    QCoro::Task<QList<LibraryTrack>> fetchTracksShowingPages(LibrarySyncRun run, QString playlistId);
    // Plays the track; when it started nowhere the now-playing state stops
    // and its HUD shows why.
    QCoro::Task<> playShowingFailure(QString trackId);

    SpotifySource& m_provider;
    NowPlayingTarget& m_nowPlaying;
    ScriptedAppCommands& m_app;
    SpotifyPlayerReader m_reader;
    SpotifyAppPoll m_appPoll;
};

} // namespace halvane

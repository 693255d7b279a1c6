#pragma once

#include "library/handed_player_reader.h"
#include "library/library_source.h"

namespace halvane {

class LibrarySyncRun;
class NetEaseCLI;
class NetEaseCliClient;
class NowPlayingTarget;

// NetEase (through `ncm-cli`) as a library source: its sync, the start of
// shelf tracks in the NetEase application, which the now-playing controller
// then drives (the source has no player of its own), and its pause at quit.
class NetEaseLibrarySource final : public LibrarySource {
public:
    // NetEase gets this long to act on its pause command at quit.
    static constexpr int kQuitPauseWaitMs = 250;

    // Syncs through `client`, commands the NetEase player through `cli` and
    // follows it through `nowPlaying` (the now-playing controller, which
    // drives it); none is owned.
    NetEaseLibrarySource(NowPlayingTarget& nowPlaying, NetEaseCLI& cli, NetEaseCliClient& client);

    // The `ncm-cli` front-end of the sync from now on.
    void setClient(NetEaseCliClient& client) { m_client = &client; }

    LibraryBackend backend() const override { return LibraryBackend::netease; }
    void startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId) override;
    bool needsLaunch(Workspace& workspace) const override;
    void play(RecordLibraryStore& store, const LibraryTrack& track, bool launching) override;
    void pauseWhenLeft() override;
    void stopWhenDisconnected() override;
    bool isPlaying() const override { return false; }
    QCoro::Task<> togglePlayPause() override;
    void seek(double) override {}
    std::optional<QString> lastError() const override { return std::nullopt; }
    const PlayerReader& reader() const override { return m_reader; }
    // The now-playing controller's reading of NetEase tracks (not owned;
    // none while no controller exists).
    void setNowPlaying(const PlayerReader* nowPlaying) { m_reader.hand(nowPlaying); }
    void pauseAtQuit(const QuitPauseTools& tools) override;

private:
    QCoro::Task<> sync(LibrarySyncRun run, std::optional<QString> requestedPlaylistId);

    NowPlayingTarget& m_nowPlaying;
    NetEaseCLI& m_cli;
    NetEaseCliClient* m_client;
    HandedPlayerReader m_reader;
};

} // namespace halvane

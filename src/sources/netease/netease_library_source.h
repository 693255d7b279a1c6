#pragma once

#include "library/handed_player_reader.h"
#include "library/library_source.h"
#include "sources/netease/netease_launcher.h"
#include "sources/netease/netease_queue.h"

#include <QPointer>

#include <functional>

namespace halvane {

class Executor;
class LibrarySyncRun;
class NetEaseCLI;
class NetEaseCliClient;
class NowPlayingTarget;
class Scheduler;
class SystemNowPlaying;

// NetEase (through `ncm-cli`) as a library source: its sync, the start of
// shelf tracks in the NetEase application, which the now-playing controller
// then drives (the source has no player of its own), the NetEase list of the
// now-playing state and its pause at quit.
class NetEaseLibrarySource final : public LibrarySource {
public:
    // NetEase gets this long to act on its pause command at quit.
    static constexpr int kQuitPauseWaitMs = 250;

    // What the source works with; none is owned, all must outlive it.
    struct Dependencies {
        // The now-playing controller, which drives the NetEase player.
        NowPlayingTarget& nowPlaying;
        // Commands the NetEase player.
        NetEaseCLI& cli;
        // The sync's `ncm-cli` front-end.
        NetEaseCliClient& client;
        Scheduler& scheduler;
        // Where NetEase is seen running and the user's application kept in front.
        Workspace& workspace;
        // Confirms the starts of shelf tracks; none: never confirmed.
        SystemNowPlaying* centre = nullptr;
        // The tool's path for the starts; empty when it is missing.
        std::function<QString()> locateTool;
        // Loads the NetEase list.
        Executor& background;
    };

    explicit NetEaseLibrarySource(const Dependencies& dependencies);

    // The `ncm-cli` front-end of the sync from now on.
    void setClient(NetEaseCliClient& client) { m_client = &client; }

    LibraryBackend backend() const override { return LibraryBackend::netease; }
    void startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId) override;
    bool needsLaunch(Workspace& workspace) const override;
    void play(RecordLibraryStore& store, const LibraryTrack& track, bool launching) override;
    void pauseWhenLeft() override;
    void stopWhenDisconnected() override;
    // The shelf track's id is its encrypted NetEase id.
    void completeShownRecord(const LibraryTrack& shelfTrack, TrackInfo& record) const override;
    bool isPlaying() const override { return false; }
    QCoro::Task<> togglePlayPause() override;
    void seek(double) override {}
    std::optional<QString> lastError() const override { return std::nullopt; }
    const PlayerReader& reader() const override { return m_reader; }
    // The now-playing controller's reading of NetEase tracks (not owned;
    // none while no controller exists).
    void setNowPlaying(const PlayerReader* nowPlaying) { m_reader.hand(nowPlaying); }
    void pauseAtQuit(const QuitPauseTools& tools) override;
    NowPlayingList* nowPlayingList() override { return &m_queue; }

    // The NetEase list (the queue, else the daily picks) of the now-playing state.
    NetEaseQueue& queue() { return m_queue; }
    // Starts the shelf's tracks in the NetEase application.
    NetEaseLauncher& launcher() { return m_launcher; }
    // The track `store` asked for last is still `trackId`, on NetEase.
    static bool isPending(const RecordLibraryStore& store, const QString& trackId);
    // `trackId` was seen playing: the controller plays, unless the store of
    // the last start has moved on to another track since.
    void confirmStarted(const QString& trackId);

private:
    NetEaseLauncher::Host launcherHost();

    QCoro::Task<> sync(LibrarySyncRun run, std::optional<QString> requestedPlaylistId);

    NowPlayingTarget& m_nowPlaying;
    NetEaseCLI& m_cli;
    NetEaseCliClient* m_client;
    Workspace& m_workspace;
    SystemNowPlaying* m_centre;
    std::function<QString()> m_locateTool;
    HandedPlayerReader m_reader;
    // The store of the last start, whose playing track a start confirms.
    QPointer<RecordLibraryStore> m_store;
    NetEaseLauncher m_launcher;
    NetEaseQueue m_queue;
};

} // namespace halvane

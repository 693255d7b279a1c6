/*
 * Connects the record shelf to NetEase: it runs playlist syncs, hands shelf tracks to the launcher
 * and forwards pauses to the player. A sync is a coroutine that writes to the store through its
 * run object, and only while that run is still the current one. Starting a track remembers the
 * store, and the launcher's later callbacks consult it to decide whether the start still matters.
 * Playback state itself lives in the now-playing controller, which is asked before anything is
 * paused.
 */
#include "sources/netease/netease_library_source.h"

#include "library/library_sync_run.h"
#include "library/library_sync_texts.h"
#include "library/record_library_store.h"
#include "library/now_playing_target.h"
#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli.h"
#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_library_sync.h"

namespace halvane {

NetEaseLibrarySource::NetEaseLibrarySource(const Dependencies& dependencies)
    : m_nowPlaying(dependencies.nowPlaying)
    , m_cli(dependencies.cli)
    , m_client(&dependencies.client)
    , m_workspace(dependencies.workspace)
    , m_centre(dependencies.centre)
    , m_locateTool(dependencies.locateTool)
    , m_launcher(dependencies.scheduler, launcherHost())
    , m_queue(dependencies.background)
{
}

// Called while the constructor is still initialising members, so the callbacks capture only `this`
// and read the members when they are invoked.
NetEaseLauncher::Host NetEaseLibrarySource::launcherHost()
{
    NetEaseLauncher::Host host;
    // The explicit return type is needed: without it the lambda would return a Workspace by value
    // instead of the reference the host promises.
    host.workspace = [this]() -> Workspace& { return m_workspace; };
    host.nowPlaying = [this] { return m_centre; };
    host.locateTool = [this] { return m_locateTool ? m_locateTool() : QString(); };
    // The store is held weakly, so a destroyed one simply makes the track no longer pending.
    host.isPending = [this](const QString& trackId) { return m_store && isPending(*m_store, trackId); };
    host.confirmed = [this](const QString& trackId) { confirmStarted(trackId); };
    host.showHUD = [this](const QString& message) { m_nowPlaying.showHUD(message); };
    return host;
}

void NetEaseLibrarySource::confirmStarted(const QString& trackId)
{
    if (m_store && m_store->playingTrackId() == trackId)
        m_nowPlaying.setIsPlaying(true);
}

bool NetEaseLibrarySource::isPending(const RecordLibraryStore& store, const QString& trackId)
{
    return store.backend() == LibraryBackend::netease && store.playingTrackId() == trackId;
}

void NetEaseLibrarySource::startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId)
{
    sync(LibrarySyncRun::begin(store, LibrarySyncTexts::netEaseConnecting), requestedPlaylistId);
}

// The parameters are taken by value because startSync() drops the returned task, and its own
// references may be gone while this coroutine is still suspended.
QCoro::Task<> NetEaseLibrarySource::sync(LibrarySyncRun run, std::optional<QString> requestedPlaylistId)
{
    auto isCurrent = [run] { return run.isCurrent(); };
    auto progress = [run](const QString& text) {
        if (run.isCurrent())
            run.setProgressText(text);
    };
    // The list and the choice are the store's as soon as they are known.
    NetEaseLibrarySync::Listeners listeners{
        [run](const QList<NetEasePlaylistSummary>& playlists) {
            if (run.isCurrent())
                run.setPlaylists(playlists);
        },
        [run](const NetEasePlaylistSummary& chosen) {
            if (run.isCurrent())
                run.setSelectedPlaylistId(chosen.id);
        }};
    // Read before the sync starts, because the playlistChosen listener overwrites the selection.
    // With A on the shelf and B requested, B is selected during the fetch, and a failure restores
    // A from this copy.
    RecordLibraryStore* store = run.store();
    // The playlist whose tracks the shelf shows while the new one is read.
    const QString shelvedPlaylistId = store->selectedPlaylistId();
    // Bound to the client of this moment: a setClient() call during the sync affects only later
    // ones.
    NetEaseLibrarySync sync(*m_client, progress, isCurrent, listeners);
    const QCoro::Task<NetEaseSyncResult> running =
        sync.run(requestedPlaylistId, store->playlists(), shelvedPlaylistId);
    const NetEaseSyncResult result = co_await running;
    // The store can be destroyed during the wait, so it is tested before the run is used to write
    // any result.
    if (!run.store())
        co_return;
    if (run.isCurrent()) {
        switch (result.outcome) {
        case NetEaseSyncResult::Outcome::shelved:
            run.shelve(result.tracks, &NetEaseLibrarySync::shelvedText);
            break;
        case NetEaseSyncResult::Outcome::fetchFailed:
            // The shelf keeps the old tracks: the selection goes back to them.
            run.setSelectedPlaylistId(shelvedPlaylistId);
            run.fail(NetEaseLibrarySync::fetchFailedText());
            break;
        case NetEaseSyncResult::Outcome::noPlaylist:
            // No selection to restore here: this outcome is returned before the playlistChosen
            // listener is called.
            run.fail(NetEaseLibrarySync::noPlaylistText());
            break;
        case NetEaseSyncResult::Outcome::abandoned:
            break;
        }
    }
    // Reached by superseded runs as well; only a vanished store skips it.
    run.finish();
}

void NetEaseLibrarySource::completeShownRecord(const LibraryTrack& shelfTrack, TrackInfo& record) const
{
    record.neteaseEncryptedId = shelfTrack.id;
    // The reader stores 0 when the tool gives no whole number, so values below 1 leave the
    // record's original id untouched.
    if (shelfTrack.originalId >= 1)
        record.neteaseOriginalId = QString::number(shelfTrack.originalId);
}

bool NetEaseLibrarySource::needsLaunch(Workspace& workspace) const
{
    return !workspace.isRunning(QString::fromLatin1(NetEaseLauncher::kBundleId));
}

void NetEaseLibrarySource::play(RecordLibraryStore& store, const LibraryTrack& track, bool launching)
{
    // Set before the launcher starts, since isPending() and confirmStarted() look the track up in
    // this store. The playing track is not set here, so a launch is confirmed only if the store
    // names this track by then.
    m_store = &store;
    m_launcher.start(track, launching,
                     {NcmCliCommands::playLibraryTrack(track.id, track.originalId), NetEaseCliClient::environment(),
                      NetEaseCliClient::kPlayTimeLimitMs});
}

void NetEaseLibrarySource::pauseWhenLeft()
{
    if (m_nowPlaying.isPlaying())
        m_cli.runDetached(NcmCliCommands::pause());
}

void NetEaseLibrarySource::stopWhenDisconnected()
{
    // The command is a toggle, so sending it while paused could start the music instead of
    // stopping it.
    if (m_nowPlaying.isPlaying())
        m_nowPlaying.togglePlayPause();
}

QCoro::Task<> NetEaseLibrarySource::togglePlayPause()
{
    co_return;
}

void NetEaseLibrarySource::pauseAtQuit(const QuitPauseTools& tools)
{
    // Without a way to ask, nothing is toggled. The wait comes after the toggle, to give the
    // command time to take effect.
    if (!tools.musicIsPlaying || !tools.musicIsPlaying())
        return;
    if (tools.toggleMusic)
        tools.toggleMusic();
    if (tools.sleep)
        tools.sleep(kQuitPauseWaitMs);
}

} // namespace halvane

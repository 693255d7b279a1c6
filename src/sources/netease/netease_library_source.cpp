#include "sources/netease/netease_library_source.h"

#include "library/library_sync_run.h"
#include "library/library_sync_texts.h"
#include "library/record_library_store.h"
#include "platform/workspace.h"
#include "library/now_playing_target.h"
#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli.h"
#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_library_sync.h"

namespace halvane {

NetEaseLibrarySource::NetEaseLibrarySource(NowPlayingTarget& nowPlaying, NetEaseCLI& cli, NetEaseCliClient& client)
    : m_nowPlaying(nowPlaying)
    , m_cli(cli)
    , m_client(&client)
{
}

void NetEaseLibrarySource::startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId)
{
    sync(LibrarySyncRun::begin(store, LibrarySyncTexts::netEaseConnecting), requestedPlaylistId);
}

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
    RecordLibraryStore* store = run.store();
    // The playlist whose tracks the shelf shows while the new one is read.
    const QString shelvedPlaylistId = store->selectedPlaylistId();
    NetEaseLibrarySync sync(*m_client, progress, isCurrent, listeners);
    const QCoro::Task<NetEaseSyncResult> running =
        sync.run(requestedPlaylistId, store->playlists(), shelvedPlaylistId);
    const NetEaseSyncResult result = co_await running;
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
            run.fail(NetEaseLibrarySync::noPlaylistText());
            break;
        case NetEaseSyncResult::Outcome::abandoned:
            break;
        }
    }
    run.finish();
}

bool NetEaseLibrarySource::needsLaunch(Workspace& workspace) const
{
    return !workspace.isRunning(QString::fromLatin1(RecordLibraryStore::kNetEaseBundleId));
}

void NetEaseLibrarySource::play(RecordLibraryStore& store, const LibraryTrack& track, bool launching)
{
    store.startNetEase(track, launching,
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
    if (m_nowPlaying.isPlaying())
        m_nowPlaying.togglePlayPause();
}

QCoro::Task<> NetEaseLibrarySource::togglePlayPause()
{
    co_return;
}

void NetEaseLibrarySource::pauseAtQuit(const QuitPauseTools& tools)
{
    if (!tools.musicIsPlaying || !tools.musicIsPlaying())
        return;
    if (tools.toggleMusic)
        tools.toggleMusic();
    if (tools.sleep)
        tools.sleep(kQuitPauseWaitMs);
}

} // namespace halvane

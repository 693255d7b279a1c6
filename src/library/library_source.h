#pragma once

#include "library/own_player_track.h"
#include "library/player_reader.h"
#include "model/library_backend.h"
#include "model/library_backend_traits.h"
#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvane {

class LiveTrackPoll;
class NowPlayingList;
class RecordLibraryStore;
class Workspace;

// What the quit pause lends a source on the application's way out.
struct QuitPauseTools {
    // The now-playing controller's play state and its play/pause toggle.
    std::function<bool()> musicIsPlaying;
    std::function<void()> toggleMusic;
    // Runs one script to its end; failures are dropped.
    std::function<void(const QString& script)> runScript;
    // Blocks the calling thread.
    std::function<void(int ms)> sleep;
};

// One library source as the record store, the now-playing controller, the
// quit pause and the windows use it: its sync, its shelf playback and its
// player. Every source of LibraryBackend has one; callers look up the active
// one (LibrarySources) instead of asking which source is active. Everything
// runs on the GUI thread; failures are reported in `lastError`.
class LibrarySource {
public:
    virtual ~LibrarySource() = default;

    virtual LibraryBackend backend() const = 0;

    // --- the store's sync
    // Starts one sync of this source's library into `store` (the store has
    // checked that none runs); returns at once.
    virtual void startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId) = 0;
    // The source's playlists and one playlist's tracks, for a later look
    // (the store's cloud retry); empty where the source has no such look.
    virtual QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists();
    virtual QCoro::Task<QList<LibraryTrack>> fetchTracks(QString playlistId);
    // What the user should know about the listed playlists (some were left
    // out); none for most sources.
    virtual std::optional<QString> playlistNotice() const { return std::nullopt; }

    // --- shelf playback
    // True when playing a track must first launch the source's application
    // (the track then shows as not playing until the start is confirmed).
    virtual bool needsLaunch(Workspace& workspace) const;
    // Hands one shelf track to the source's player.
    virtual void play(RecordLibraryStore& store, const LibraryTrack& track, bool launching) = 0;
    // The store leaves this source for another: what it plays is paused.
    virtual void pauseWhenLeft() = 0;
    // The store disconnects this source: playback stops, the account or
    // folders are forgotten.
    virtual void stopWhenDisconnected() = 0;
    // Adds to `record`, the now-playing record of one of the source's shelf
    // tracks, what the source's player needs to start that track; nothing
    // for most sources.
    virtual void completeShownRecord(const LibraryTrack& shelfTrack, TrackInfo& record) const
    {
        (void)shelfTrack;
        (void)record;
    }

    // --- the source's own player (see hasOwnPlayer)
    // False where the now-playing controller drives the source's application.
    bool hasOwnPlayer() const { return traitsOf(backend()).hasOwnPlayer; }
    virtual bool isPlaying() const = 0;
    // Pauses or resumes; `isPlaying` reads the new state once this ends.
    virtual QCoro::Task<> togglePlayPause() = 0;
    virtual void seek(double seconds) = 0;
    // Whether the now-playing controller shows its play/pause text after a toggle.
    virtual bool announcesToggle() const { return true; }
    virtual std::optional<QString> lastError() const = 0;
    // What the source's player publishes, for every view of the active
    // source's playback (for a source without a player of its own: the
    // now-playing controller's reading of its tracks).
    virtual const PlayerReader& reader() const = 0;

    // --- following the source (the now-playing controller's poll)
    // The store made this source the active one, or left it.
    virtual void setActive(bool active) { (void)active; }
    // Whether the now-playing poll follows players outside the application
    // while this source is active; false where the source's own player
    // reports everything itself.
    virtual bool followsOutsidePlayers() const { return true; }
    // What the source's own player plays, shown in place of what a poll
    // would find; nothing while it plays nothing (or the source has none).
    virtual std::optional<OwnPlayerTrack> ownPlayerTrack() const { return std::nullopt; }
    // The poll of the source's player application outside this one; none
    // where there is no such application.
    virtual LiveTrackPoll* appPoll() { return nullptr; }
    // Records the source loads by itself for the now-playing state; none for
    // most sources.
    virtual NowPlayingList* nowPlayingList() { return nullptr; }

    // --- the way out
    // Pauses what the source plays; runs synchronously.
    virtual void pauseAtQuit(const QuitPauseTools& tools) = 0;
};

} // namespace halvane

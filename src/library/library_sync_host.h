#pragma once

#include "library/library_sync_runner.h"
#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace halvane {

// The detailed progress of a long sync (the local import's scan).
struct LibrarySyncProgress {
    QString phaseTitle;
    int processedCount = 0;
    int totalCount = 0;
    double fraction = 0;
    QString currentItemName;
};

// What a sync run needs of the shelf it syncs (the record store): one sync
// at a time, each with a ticket whose results apply only while it is
// current, and the shelf and status the sync writes. GUI thread.
class LibrarySyncHost {
public:
    using Ticket = LibrarySyncRunner::Ticket;
    using ShelvedText = std::function<QString(qsizetype trackCount, qsizetype recordCount)>;

    virtual ~LibrarySyncHost() = default;

    // Accepts a new sync: syncing on, the last failure cleared. The host
    // calls `whenAbandoned` (if any) when it ends this sync early.
    virtual Ticket beginSync(std::function<void()> whenAbandoned) = 0;
    // `ticket` is the newest sync and its session is still the host's.
    virtual bool isCurrentSync(const Ticket& ticket) const = 0;
    virtual bool isSyncing() const = 0;
    // Clears the syncing state unless a newer sync owns it.
    virtual void finishSync(const Ticket& ticket) = 0;
    // While current: ends the sync as failed, `text` staying in view.
    virtual void failSync(const Ticket& ticket, const QString& text) = 0;
    // Ends the running sync now; its late results are dropped.
    virtual void abandonRunningSync() = 0;

    virtual void setSyncProgressText(const QString& text) = 0;
    virtual void setSyncProgress(const LibrarySyncProgress& progress) = 0;
    virtual void setSyncProgressFraction(double fraction) = 0;

    // A non-empty fetched list becomes the playlists; the requested
    // playlist, else the selected one, else `fallback` becomes the selection
    // and is returned.
    virtual QString adoptPlaylists(const QList<NetEasePlaylistSummary>& fetched,
                                   const std::optional<QString>& requestedPlaylistId, const QString& fallback) = 0;
    virtual void setPlaylists(const QList<NetEasePlaylistSummary>& playlists) = 0;
    virtual void setSelectedPlaylistId(const QString& id) = 0;
    // Tracks on the shelf, sync time, cache file, closing text, genre lookup.
    virtual void shelveTracks(const QList<LibraryTrack>& tracks, const ShelvedText& text) = 0;
};

} // namespace halvane

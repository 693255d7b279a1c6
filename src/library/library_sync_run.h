#pragma once

#include "library/library_sync_host.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace halvane {

class RecordLibraryStore;

// One accepted sync of a sync host (the record store), as a source's sync
// body sees it. Its results apply only while it is the host's newest sync
// and the host's session has not changed; a body checks `goesOn()` after
// each await and stops when it is false. A host that is a QObject may go
// away first: the run then does nothing; any other host must outlive its
// runs. Cheap to copy; lives on the GUI thread except where a method says
// otherwise.
class LibrarySyncRun final {
public:
    using ShelvedText = LibrarySyncHost::ShelvedText;

    // Begins a sync of `host` (syncing on) showing `connectingText`;
    // `whenAbandoned` runs if the host ends the sync early (a switch, a
    // disconnect, a cancel).
    static LibrarySyncRun begin(LibrarySyncHost& host, const QString& connectingText,
                                std::function<void()> whenAbandoned = {});

    // The host is there and this sync is still its current one.
    bool isCurrent() const;
    // After an await: true when the body may go on; a body whose sync is no
    // longer current stops (ending `isSyncing` unless a newer sync owns it).
    bool goesOn() const;
    // The host as a record store, while it exists (none for other hosts).
    RecordLibraryStore* store() const;

    void setProgressText(const QString& text) const;
    // Shows `text` on the GUI thread while this sync still runs; callable
    // from any thread, returns at once (the sources' progress callbacks).
    void postProgressText(const QString& text) const;
    void setProgress(const LibrarySyncProgress& progress) const;
    // As postProgressText, for the detailed progress and its text.
    void postProgress(const LibrarySyncProgress& progress, const QString& text) const;
    void setProgressFraction(double fraction) const;
    // A non-empty fetched list becomes the host's playlists; the requested
    // playlist, else the selected one, else `fallback` becomes the selection
    // and is returned.
    QString adoptPlaylists(const QList<NetEasePlaylistSummary>& fetched,
                           const std::optional<QString>& requestedPlaylistId, const QString& fallback) const;
    void setPlaylists(const QList<NetEasePlaylistSummary>& playlists) const;
    void setSelectedPlaylistId(const QString& id) const;
    // Tracks on the shelf, sync time, cache file, closing text, genre lookup.
    void shelve(const QList<LibraryTrack>& tracks, const ShelvedText& text) const;
    // Clears `isSyncing` unless a newer sync owns it.
    void finish() const;
    // While current: ends the sync as failed, `text` staying in view.
    void fail(const QString& text) const;

private:
    LibrarySyncRun(LibrarySyncHost& host, LibrarySyncHost::Ticket ticket);

    // The host while it exists, else null.
    LibrarySyncHost* host() const;
    // Runs `action` on the host's thread while this sync still runs.
    void post(std::function<void(const LibrarySyncRun&)> action) const;

    LibrarySyncHost* m_host;
    QPointer<QObject> m_lifetime;   // the host as a QObject, when it is one
    bool m_followsLifetime;
    LibrarySyncHost::Ticket m_ticket;
};

} // namespace halvane

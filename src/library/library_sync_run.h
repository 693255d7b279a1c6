#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace halvane {

class RecordLibraryStore;

// One accepted sync of the record store, as a source's sync body sees it.
// Its results apply only while it is the store's newest sync and the
// store's session has not changed; a body checks `goesOn()` after each
// await and stops when it is false. Cheap to copy; lives on the GUI thread
// except where a method says otherwise.
class LibrarySyncRun final {
public:
    using ShelvedText = std::function<QString(qsizetype trackCount, qsizetype recordCount)>;

    // Begins a sync of `store` (isSyncing on) showing `connectingText`.
    static LibrarySyncRun begin(RecordLibraryStore& store, const QString& connectingText);

    // The store is there and this sync is still its current one.
    bool isCurrent() const;
    // After an await: true when the body may go on; a body whose sync is no
    // longer current stops (ending `isSyncing` unless a newer sync owns it).
    bool goesOn() const;
    // The store, while it exists.
    RecordLibraryStore* store() const { return m_store.data(); }

    void setProgressText(const QString& text) const;
    // Shows `text` on the GUI thread while this sync still runs; callable
    // from any thread, returns at once (the sources' progress callbacks).
    void postProgressText(const QString& text) const;
    // A non-empty fetched list becomes the store's playlists; the requested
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
    LibrarySyncRun(RecordLibraryStore& store, quint64 run, quint64 session);

    QPointer<RecordLibraryStore> m_store;
    quint64 m_run;
    quint64 m_session;
};

} // namespace halvane

#pragma once

#include "library/persisted_library_payload.h"
#include "model/library_backend.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace halvane {

class Executor;

// The record store's library cache: one file per source in the
// LibraryCacheFile format, what a save puts in it and what a load gets back.
//
// Saves and removals run in the order they were asked for, on an executor's
// thread (or at once when there is none), so the GUI thread never waits for
// an encode or a disk write; each write is whole and atomic. Until queued
// work is done, `read` answers from it, so a load never sees a file older
// than the last save. A file that is there but cannot be read is left as
// it is; the first save or removal of its path keeps it aside under a name
// of its own (UnreadableFileGuard). Call from one thread (the GUI thread).
class LibraryCache final {
public:
    // The playlist name saved when no known playlist is selected.
    static inline const QString kDefaultPlaylistName = QStringLiteral("我喜欢的音乐");

    // `executor`, when given, must run work in the order posted and outlive
    // the queued work.
    explicit LibraryCache(Executor* executor = nullptr);
    ~LibraryCache();

    LibraryCache(const LibraryCache&) = delete;
    LibraryCache& operator=(const LibraryCache&) = delete;

    void setExecutor(Executor* executor) { m_executor = executor; }

    // "<Application Support>/Halvane/<the backend's cache file name>".
    static QString location(LibraryBackend backend);

    // What a save of this shelf writes: the selected playlist's name (the
    // default name when it is not among `playlists`), the lists as given
    // (shared, not copied) and `syncedAt`.
    static PersistedLibraryPayload payload(const QString& selectedPlaylistId,
                                           const QList<NetEasePlaylistSummary>& playlists,
                                           const QList<LibraryTrack>& tracks,
                                           const QHash<QString, GenreShelf>& customGenres,
                                           const QDateTime& syncedAt);

    // Encodes and writes `payload` to `path` (failures are logged).
    void save(const QString& path, PersistedLibraryPayload payload);
    // Deletes the file at `path`, after the writes queued before.
    void remove(const QString& path);
    // What `path` holds once the queued work is done: the last queued
    // payload, nothing after a queued removal, else the file read now.
    std::optional<PersistedLibraryPayload> read(const QString& path) const;
    // The same read on `executor`'s thread, handing the result to `done`
    // there; it sees the work queued up to this call and needs nothing of
    // this object after it returns.
    using ReadDone = std::function<void(std::optional<PersistedLibraryPayload>)>;
    void readOn(Executor& executor, const QString& path, ReadDone done) const;
    // A read of `path` made elsewhere (a head start at launch): whether it
    // gave the payload, noted as a read of this cache's own would be.
    void noteRead(const QString& path, bool read);
    // Blocks until the queued work is done (at quit and in tests).
    void waitForDone();

private:
    struct State;
    void enqueue(const QString& path, std::optional<PersistedLibraryPayload> payload);
    // The payload queued last for `path`: none when nothing is queued, an
    // empty payload for a queued removal.
    std::optional<std::optional<PersistedLibraryPayload>> queued(const QString& path) const;

    Executor* m_executor;
    std::shared_ptr<State> m_state;
};

} // namespace halvane

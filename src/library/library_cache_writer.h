#pragma once

#include "library/persisted_library_payload.h"

#include <QString>

#include <memory>
#include <optional>

namespace halvane {

class Executor;

// Writes and removes library cache files in the order they were asked for,
// on an executor's thread (or at once when it has none), so the GUI thread
// never waits for an encode or a disk write. A write is whole and atomic, as
// LibraryCacheFile::write makes it. Until queued work is done, `read` answers
// from it, so a reader never sees a file older than the last save.
// Call from one thread (the GUI thread).
class LibraryCacheWriter final {
public:
    // `executor`, when given, must run work in the order posted and outlive
    // the writer's queued work.
    explicit LibraryCacheWriter(Executor* executor = nullptr);
    ~LibraryCacheWriter();

    LibraryCacheWriter(const LibraryCacheWriter&) = delete;
    LibraryCacheWriter& operator=(const LibraryCacheWriter&) = delete;

    void setExecutor(Executor* executor) { m_executor = executor; }

    // Encodes and writes `payload` to `path` (failures are logged).
    void save(const QString& path, PersistedLibraryPayload payload);
    // Deletes the file at `path`, after the writes queued before.
    void remove(const QString& path);
    // What `path` holds once the queued work is done: the last queued
    // payload, nothing after a queued removal, else the file read now.
    std::optional<PersistedLibraryPayload> read(const QString& path) const;
    // Blocks until the queued work is done (at quit and in tests).
    void waitForDone();

private:
    struct State;
    void enqueue(const QString& path, std::optional<PersistedLibraryPayload> payload);

    Executor* m_executor;
    std::shared_ptr<State> m_state;
};

} // namespace halvane

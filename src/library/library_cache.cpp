#include "library/library_cache.h"

#include "library/library_cache_file.h"
#include "platform/executor.h"
#include "platform/heap_retention.h"
#include "platform/logging.h"
#include "platform/unreadable_file_guard.h"

#include <QFile>
#include <QHash>

#include <condition_variable>
#include <mutex>

namespace halvane {

// Shared with the queued work, which may outlive the writer.
struct LibraryCache::State {
    struct Queued {
        quint64 ticket = 0;
        std::optional<PersistedLibraryPayload> payload;   // none: a removal
    };

    std::mutex mutex;
    std::condition_variable idle;
    QHash<QString, Queued> latest;   // path -> the newest work not yet done
    UnreadableFileGuard unreadable;
    quint64 nextTicket = 0;
    int outstanding = 0;
};

namespace {

constexpr const char* kFileWhat = "library cache";

std::optional<PersistedLibraryPayload> readFile(UnreadableFileGuard& unreadable, const QString& path)
{
    return unreadable.read(path, kFileWhat, &LibraryCacheFile::read);
}

void perform(UnreadableFileGuard& unreadable, const QString& path, const std::optional<PersistedLibraryPayload>& payload)
{
    // A file that was there but could not be read is kept, never replaced.
    if (!unreadable.clearForWrite(path))
        return;
    if (!payload) {
        QFile::remove(path);
        return;
    }
    if (!LibraryCacheFile::write(*payload, path))
        qCWarning(lcLibrary) << "could not write the library cache" << path;
}

} // namespace

LibraryCache::LibraryCache(Executor* executor)
    : m_executor(executor)
    , m_state(std::make_shared<State>())
{
}

LibraryCache::~LibraryCache() = default;

QString LibraryCache::location(LibraryBackend backend)
{
    return LibraryCacheFile::location(backend);
}

PersistedLibraryPayload LibraryCache::payload(const QString& selectedPlaylistId,
                                              const QList<NetEasePlaylistSummary>& playlists,
                                              const QList<LibraryTrack>& tracks,
                                              const QHash<QString, GenreShelf>& customGenres,
                                              const QDateTime& syncedAt)
{
    PersistedLibraryPayload payload;
    payload.playlistId = selectedPlaylistId;
    payload.playlistName = kDefaultPlaylistName;
    for (const NetEasePlaylistSummary& playlist : playlists) {
        if (playlist.id == selectedPlaylistId) {
            payload.playlistName = playlist.name;
            break;
        }
    }
    payload.syncedAt = syncedAt;
    payload.playlists = playlists;
    payload.tracks = tracks;
    payload.customGenres = customGenres;
    return payload;
}

void LibraryCache::save(const QString& path, PersistedLibraryPayload payload)
{
    enqueue(path, std::move(payload));
}

void LibraryCache::remove(const QString& path)
{
    enqueue(path, std::nullopt);
}

void LibraryCache::enqueue(const QString& path, std::optional<PersistedLibraryPayload> payload)
{
    if (!m_executor) {
        perform(m_state->unreadable, path, payload);
        return;
    }
    quint64 ticket = 0;
    {
        std::lock_guard lock(m_state->mutex);
        ticket = ++m_state->nextTicket;
        m_state->latest.insert(path, {ticket, payload});
        ++m_state->outstanding;
    }
    m_executor->post([state = m_state, path, ticket, payload = std::move(payload)] {
        // A newer save or removal of the path waits behind this one: it
        // alone is written, so saves made faster than a whole library is
        // written cost one write.
        bool newest = false;
        {
            std::lock_guard lock(state->mutex);
            const auto it = state->latest.constFind(path);
            newest = it != state->latest.cend() && it->ticket == ticket;
        }
        if (newest)
            perform(state->unreadable, path, payload);
        bool last = false;
        {
            std::lock_guard lock(state->mutex);
            const auto it = state->latest.constFind(path);
            if (it != state->latest.cend() && it->ticket == ticket)
                state->latest.erase(it);
            last = --state->outstanding == 0;
            if (last)
                state->idle.notify_all();
        }
        // A write builds the whole library's text in this thread's own heap,
        // which keeps what it freed otherwise.
        if (last)
            HeapRetention::releaseThisThreadsFreedMemory();
    });
}

std::optional<std::optional<PersistedLibraryPayload>> LibraryCache::queued(const QString& path) const
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->latest.constFind(path);
    if (it == m_state->latest.cend())
        return std::nullopt;
    return it->payload;
}

std::optional<PersistedLibraryPayload> LibraryCache::read(const QString& path) const
{
    if (auto pending = queued(path))
        return std::move(*pending);
    return readFile(m_state->unreadable, path);
}

void LibraryCache::readOn(Executor& executor, const QString& path, ReadDone done) const
{
    // Queued work is looked at now, so the read cannot miss a payload whose
    // write ends before the worker starts; the file is read on the worker.
    executor.post([state = m_state, path, pending = queued(path), done = std::move(done)]() mutable {
        done(pending ? std::move(*pending) : readFile(state->unreadable, path));
    });
}

void LibraryCache::noteRead(const QString& path, bool read)
{
    m_state->unreadable.noteRead(path, read, kFileWhat);
}

void LibraryCache::waitForDone()
{
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->outstanding == 0; });
}

} // namespace halvane

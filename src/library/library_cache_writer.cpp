/*
 * Queues cache writes and removals on an executor and lets reads see their outcome early. Each
 * request takes a ticket and becomes its path's entry in the shared state, then a posted job does
 * the file work and drops the entry if no newer request replaced it. A read looks for such an
 * entry before it opens the file. Without an executor the work runs at once and the shared state
 * stays untouched.
 */
#include "library/library_cache_writer.h"

#include "library/library_cache_file.h"
#include "platform/executor.h"
#include "platform/logging.h"

#include <QFile>
#include <QHash>

#include <condition_variable>
#include <mutex>

namespace halvane {

// Shared with the queued work, which may outlive the writer.
struct LibraryCacheWriter::State {
    struct Queued {
        quint64 ticket = 0;
        std::optional<PersistedLibraryPayload> payload;   // none: a removal
    };

    std::mutex mutex;
    std::condition_variable idle;
    QHash<QString, Queued> latest;   // path -> the newest work not yet done
    quint64 nextTicket = 0;
    int outstanding = 0;
};

namespace {

void perform(const QString& path, const std::optional<PersistedLibraryPayload>& payload)
{
    if (!payload) {
        QFile::remove(path);
        return;
    }
    if (!LibraryCacheFile::write(*payload, path))
        qCWarning(lcLibrary) << "could not write the library cache" << path;
}

} // namespace

LibraryCacheWriter::LibraryCacheWriter(Executor* executor)
    : m_executor(executor)
    , m_state(std::make_shared<State>())
{
}

LibraryCacheWriter::~LibraryCacheWriter() = default;

void LibraryCacheWriter::save(const QString& path, PersistedLibraryPayload payload)
{
    enqueue(path, std::move(payload));
}

void LibraryCacheWriter::remove(const QString& path)
{
    enqueue(path, std::nullopt);
}

void LibraryCacheWriter::enqueue(const QString& path, std::optional<PersistedLibraryPayload> payload)
{
    if (!m_executor) {
        perform(path, payload);
        return;
    }
    quint64 ticket = 0;
    {
        // The lock ends before the post, since the job takes the same mutex.
        std::lock_guard lock(m_state->mutex);
        ticket = ++m_state->nextTicket;
        m_state->latest.insert(path, {ticket, payload});
        ++m_state->outstanding;
    }
    m_executor->post([state = m_state, path, ticket, payload = std::move(payload)] {
        // File work runs unlocked, so a read on another thread does not wait for the disk.
        perform(path, payload);
        std::lock_guard lock(state->mutex);
        const auto it = state->latest.constFind(path);
        // Save twice to one path, tickets 1 and 2: when job 1 ends the entry holds 2 and stays, so
        // reads still get the second payload.
        if (it != state->latest.cend() && it->ticket == ticket)
            state->latest.erase(it);
        if (--state->outstanding == 0)
            state->idle.notify_all();
    });
}

std::optional<PersistedLibraryPayload> LibraryCacheWriter::read(const QString& path) const
{
    {
        std::lock_guard lock(m_state->mutex);
        // An entry without a payload is a queued removal, answered as nothing even while the file
        // still exists.
        const auto it = m_state->latest.constFind(path);
        if (it != m_state->latest.cend())
            return it->payload;
    }
    return LibraryCacheFile::read(path);
}

void LibraryCacheWriter::waitForDone()
{
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->outstanding == 0; });
}

} // namespace halvane

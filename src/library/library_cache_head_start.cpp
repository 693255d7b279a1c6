/*
 * Reads a cache file and builds the shelf from it on another thread, ahead of the request for it.
 * The constructor starts the work, isFor() tells whether a request matches what was built, and
 * take() hands the result over once.
 */
#include "library/library_cache_head_start.h"

#include "library/library_cache.h"
#include "library/library_cache_file.h"
#include "library/record_library_store.h"

#include <QSettings>

namespace halvane {

namespace {

// The shelf is built for this grouping and an empty search, so isFor() has to test for both.
constexpr BrowseGroupingMode kStartMode = BrowseGroupingMode::byAlbum;

} // namespace

LibraryCacheHeadStart::LibraryCacheHeadStart(QString path) : m_path(std::move(path))
{
    if (m_path.isEmpty())
        return;
    m_load = std::async(std::launch::async, [path = m_path] {
        Load load;
        if (std::optional<PersistedLibraryPayload> payload = LibraryCacheFile::read(path)) {
            load.read = true;
            load.shelf = std::make_shared<CachedShelf>(CachedShelf::build(std::move(*payload), kStartMode, QString()));
        }
        return load;
    });
}

LibraryCacheHeadStart::~LibraryCacheHeadStart()
{
    if (m_load.valid())
        m_load.wait();
}

QString LibraryCacheHeadStart::storedSourceFile(const QSettings& preferences)
{
    return LibraryCache::location(RecordLibraryStore::storedBackend(preferences));
}

bool LibraryCacheHeadStart::isFor(const QString& path, BrowseGroupingMode mode, const QString& searchQuery) const
{
    return !m_path.isEmpty() && path == m_path && mode == kStartMode && searchQuery.isEmpty();
}

bool LibraryCacheHeadStart::isLoaded() const
{
    return !m_load.valid() || m_load.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

LibraryCacheHeadStart::Load LibraryCacheHeadStart::take()
{
    // get() waits for a running load and leaves the future invalid, so a second take() returns a
    // default Load.
    return m_load.valid() ? m_load.get() : Load{};
}

} // namespace halvane

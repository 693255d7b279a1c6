// The record store's start-up load: the cache file is read, decoded and
// shelved on a worker while the first frame paints, and whatever needs the
// shelf (a session refresh, a sync, a save) waits for it.
#include "library/record_library_store.h"

#include "library/library_cache_head_start.h"
#include "platform/executor.h"

#include <QFileInfo>
#include <QPointer>

namespace halvane {

void RecordLibraryStore::loadCacheOn(Executor& executor, std::shared_ptr<LibraryCacheHeadStart> headStart)
{
    const quint64 run = ++m_loadRun;
    const QString path = cacheFileURL();
    m_loadingFoundFile = QFileInfo::exists(path);
    setIsLoading(true);
    const QPointer<RecordLibraryStore> store(this);
    // A load begun before the store, when it is of this file and shelved as
    // the store starts (nothing can be queued for the file yet).
    if (headStart && headStart->isFor(path, m_groupingMode, m_searchQuery)) {
        executor.post([store, run, path, headStart = std::move(headStart)] {
            LibraryCacheHeadStart::Load load = headStart->take();
            postToMainThread([store, run, path, load = std::move(load)] {
                if (!store)
                    return;
                store->m_cache.noteRead(path, load.read);
                store->finishLoading(run, load.shelf);
            });
        });
        return;
    }
    // The records are built for the grouping and search of now; should they
    // change before the shelf arrives, the adoption rebuilds.
    m_cache.readOn(executor, path,
                   [store, run, mode = m_groupingMode, query = m_searchQuery](std::optional<PersistedLibraryPayload> payload) {
                       std::shared_ptr<CachedShelf> shelf;
                       if (payload)
                           shelf = std::make_shared<CachedShelf>(CachedShelf::build(std::move(*payload), mode, query));
                       postToMainThread([store, run, shelf = std::move(shelf)] {
                           if (store)
                               store->finishLoading(run, shelf);
                       });
                   });
}

void RecordLibraryStore::finishLoading(quint64 run, std::shared_ptr<CachedShelf> shelf)
{
    if (run != m_loadRun || !m_isLoading)
        return;
    // The shelf is in place before anyone hears that loading ended, so the
    // stage goes from its loading look straight to the records.
    const bool found = shelf != nullptr;
    if (shelf)
        adoptCachedShelf(std::move(*shelf));
    m_isLoading = false;
    const bool save = std::exchange(m_saveAfterLoad, false) && found;
    const QList<std::function<void()>> waiting = std::exchange(m_afterLoad, {});
    if (save)
        saveCache();
    for (const auto& action : waiting)
        action();
    Q_EMIT isLoadingChanged();
}

void RecordLibraryStore::abandonLoading()
{
    if (!m_isLoading)
        return;
    ++m_loadRun;
    m_saveAfterLoad = false;
    m_afterLoad.clear();
    setIsLoading(false);
}

bool RecordLibraryStore::deferWhileLoading(std::function<void()> action)
{
    if (!m_isLoading)
        return false;
    m_afterLoad.append(std::move(action));
    return true;
}

} // namespace halvane

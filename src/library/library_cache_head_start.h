#pragma once

#include "library/cached_shelf.h"

#include <QString>

#include <future>
#include <memory>
#include <optional>

class QSettings;

namespace halvane {

// The start-up load of the stored source's library cache, begun on a thread
// of its own as the first thing main() does: the file is read, decoded and
// shelved (by album, no search, as a store starts) while the application
// object, the objects of the run and the first window are made, instead of
// after them. The store's first load takes the shelf when it loads the same
// file; any other load, and every later one, reads the file itself.
class LibraryCacheHeadStart final {
public:
    // What the load gave: whether the file could be read, and its shelf.
    struct Load {
        bool read = false;
        std::shared_ptr<CachedShelf> shelf;   // none when not read
    };

    // Starts loading `path` (an empty path loads nothing).
    explicit LibraryCacheHeadStart(QString path);
    // Waits for the load, should nothing have taken it.
    ~LibraryCacheHeadStart();
    LibraryCacheHeadStart(const LibraryCacheHeadStart&) = delete;
    LibraryCacheHeadStart& operator=(const LibraryCacheHeadStart&) = delete;

    // The cache file of the source the preferences name (the store's own
    // choice at start).
    static QString storedSourceFile(const QSettings& preferences);

    // Whether this head start loads `path`, shelved for `mode` and
    // `searchQuery`.
    bool isFor(const QString& path, BrowseGroupingMode mode, const QString& searchQuery) const;
    // The load has ended.
    bool isLoaded() const;
    // The load, waiting for it to end; once only, and only when isFor()
    // held for the taker's file. Any thread.
    Load take();

private:
    const QString m_path;
    std::future<Load> m_load;
};

} // namespace halvane

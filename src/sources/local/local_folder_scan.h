#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"
#include "sources/local/local_music_source.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace halvane {

// Receives the scan's progress reports on the scan's own thread.
using LocalScanProgressHandler = std::function<void(LocalScanProgress)>;

// Reads one audio file into a track: the file, the covers folder and the
// cover picture of the file's folder, if any. Runs on the scan's reader
// threads, several at once; it must touch no shared state.
using LocalTrackReader = std::function<LibraryTrack(const QString& filePath, const QString& coverCacheDir,
                                                    const std::optional<QString>& folderCoverPath)>;

// What a folder scan hands back.
struct LocalScanResult {
    QList<NetEasePlaylistSummary> playlists;                // in display order
    QHash<QString, QList<LibraryTrack>> tracksByPlaylist;   // each in file order
    int unsupportedCount = 0;
};

// Turns music folders into the local source's playlists and tracks. Runs on
// a worker thread and uses nothing but its request.
class LocalFolderScan final {
public:
    // At most this many files are read at the same time.
    static constexpr int kMaxConcurrentReaders = 6;

    struct Request {
        QStringList folders;
        QString coverCacheDir;
        QHash<QString, LibraryTrack> reusable;  // earlier tracks by id
        LocalTrackReader readTrack;
        LocalScanProgressHandler progress;      // may be empty
    };

    // Discovers the files, finds each folder's cover, reads the files (an
    // unchanged file, whose modification time in milliseconds equals its
    // earlier track's `addTime`, gives back that track unread) and arranges the
    // playlists. Once `cancelled` is set it stops and returns no playlists
    // and empty maps, with the unsupported count found so far.
    static LocalScanResult run(const Request& request, const std::atomic_bool& cancelled);
};

} // namespace halvane

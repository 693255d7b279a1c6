#pragma once

#include "model/library_track.h"

#include <QString>

#include <optional>

namespace halvane {

// Reads one audio file into its shelf track. The folder scan calls it from
// its worker threads, several files at once: it keeps no state between
// calls, and the only thing it writes is the album's cover file (once per
// album, see LocalCoverWriter). It never fails: a file whose tags or
// container cannot be read yields a track from its file name, with the
// 1-second minimum duration.
class LocalTagReader final {
public:
    // `coversDir` is where embedded covers go (AppPaths::cachesSubdir
    // ("local_covers") in the app); `folderCoverPath` is the cover image the
    // scan found in the file's folder, if any.
    static LibraryTrack readTrack(const QString& filePath, const QString& coversDir,
                                  const std::optional<QString>& folderCoverPath = std::nullopt);
};

} // namespace halvane

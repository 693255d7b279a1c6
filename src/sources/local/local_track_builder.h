#pragma once

#include "model/library_track.h"
#include "sources/local/local_tag_fields.h"

#include <QString>

#include <ctime>
#include <optional>

namespace halvane {

// Turns what the tag passes found for one file into its shelf track: the
// file-name fallbacks, the ids, the cover, the quality tag, the add time and
// the genre shelf. Safe on any thread.
class LocalTrackBuilder final {
public:
    static inline const QString kTrackIdPrefix = QStringLiteral("local-file://");
    static inline const QString kAlbumIdPrefix = QStringLiteral("local-alb-");
    static inline const QString kUnknownArtist = QStringLiteral("未知歌手");
    static inline const QString kLosslessTag = QStringLiteral("Lossless");
    static constexpr double kMinimumDuration = 1.0;    // seconds

    // `folderCoverPath` is the cover image found in the file's folder, if
    // any; embedded covers are written into `coversDir`.
    static LibraryTrack buildLocalTrack(LocalTagFields fields, const QString& filePath,
                                        const std::optional<QString>& folderCoverPath, const QString& coversDir);

    // "local-file://" and the plain path.
    static QString trackId(const QString& filePath);

    // "local-alb-" and the short hash of the lower-cased album, "::" and the
    // lower-cased artist.
    static QString albumId(const QString& album, const QString& artist);

    // The first 8 bytes of the text's SHA-256 in lower-case hex (16 digits).
    static QString shortHash(const QString& text);

    // The shelf of the genre tag when it names one other than pop, else the
    // guess from title, artist and album.
    static GenreShelf genreShelfForTrack(const QString& genre, const QString& artist, const QString& album,
                                         const QString& title);

    // The file's modification time in whole milliseconds since 1970, or none
    // when it cannot be read. The scan compares a cached track's `addTime`
    // with this value.
    static std::optional<qint64> modificationTimeMs(const QString& filePath);
    // The same from a modification time a stat already gave.
    static qint64 modificationTimeMs(const timespec& modified);

    // The absolute, fully encoded file URL text of a local path text (see
    // NativePath).
    static QString fileUrlText(const QString& path);
};

} // namespace halvane

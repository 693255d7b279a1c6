#pragma once

#include "model/genre_shelf.h"

#include <QString>

#include <optional>

namespace halvane {

// One track of the shelf, the common currency of all sources.
struct LibraryTrack {
    QString id;
    qint64 originalId = 0;
    QString title;
    QString artist;
    QString albumId;
    QString albumName;
    double duration = 0;
    std::optional<QString> coverURL;
    std::optional<QString> qualityTag;   // "Hi-Res" or "Lossless"
    qint64 addTime = 0;                  // ms since 1970-01-01 UTC, 0 when unknown
    GenreShelf genre = GenreShelf::pop;

    bool operator==(const LibraryTrack&) const = default;
};

} // namespace halvane

// Its members hold no pointers into themselves, so lists of tracks grow by
// moving bytes (a realloc) instead of moving every track.
Q_DECLARE_TYPEINFO(halvane::LibraryTrack, Q_RELOCATABLE_TYPE);

namespace halvane {

// The text that ties tracks to one album record: the album id when there is
// one, else album name, "::" and artist.
inline QString albumKey(const LibraryTrack& track)
{
    if (!track.albumId.isEmpty())
        return track.albumId;
    return track.albumName + QStringLiteral("::") + track.artist;
}

} // namespace halvane

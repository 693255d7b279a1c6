#pragma once

#include "model/library_track.h"
#include "model/record_tracks.h"

#include <QList>

namespace halvane {

// One record on the shelf: an album, or a single track when browsing by track.
struct RecordAlbumItem {
    QString id;                 // album key, or the track id for track records
    QString title;
    QString subtitle;
    std::optional<QString> coverURL;
    std::optional<QString> qualityTag;
    GenreShelf genre = GenreShelf::pop;
    RecordTracks tracks;        // shares the shelf's track list
    qint64 latestAddTime = 0;

    bool operator==(const RecordAlbumItem&) const = default;
};

} // namespace halvane

Q_DECLARE_TYPEINFO(halvane::RecordAlbumItem, Q_RELOCATABLE_TYPE);

#pragma once

#include "model/record_album_item.h"

namespace halvane {

// The records of one artist with many tracks in the library.
struct FavoriteArtistShelf {
    QString name;               // the artist's primary name
    int trackCount = 0;
    QList<RecordAlbumItem> albums;

    bool operator==(const FavoriteArtistShelf&) const = default;
};

} // namespace halvane

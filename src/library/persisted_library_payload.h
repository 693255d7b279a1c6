#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QDateTime>
#include <QHash>
#include <QList>

namespace halvane {

// The whole content of one library cache file.
struct PersistedLibraryPayload {
    QString playlistId;
    QString playlistName;
    QDateTime syncedAt;
    QList<NetEasePlaylistSummary> playlists;
    QList<LibraryTrack> tracks;
    QHash<QString, GenreShelf> customGenres;   // album key -> shelf

    bool operator==(const PersistedLibraryPayload&) const = default;
};

} // namespace halvane

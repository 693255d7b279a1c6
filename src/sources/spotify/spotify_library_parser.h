#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace halvane {

// Turns Web API replies into the shelf's types. Values of the wrong JSON type
// count as absent, and so do cover addresses that are not http(s) addresses
// with a host and track totals that are not whole numbers an int holds.
class SpotifyLibraryParser final {
public:
    // The liked-songs entry that leads every playlist list.
    static NetEasePlaylistSummary likedSongsEntry();

    // The playlists of a /v1/me/playlists page: items without an id or name
    // are skipped, and so are other owners' playlists that are not
    // collaborative (unless `userId` is empty). None when the page has no
    // `items` list.
    static std::optional<QList<NetEasePlaylistSummary>> playlists(const QJsonObject& page, const QString& userId);

    // The track objects of a track page: each element's `item`, else its
    // `track`. None when the page has no `items` list.
    static std::optional<QList<QJsonObject>> trackObjects(const QJsonObject& page);

    // One track; none without an `id` or `name` text. `addTime` is the
    // track's running index in its listing.
    static std::optional<LibraryTrack> track(const QJsonObject& object, qint64 addTime);
};

} // namespace halvane

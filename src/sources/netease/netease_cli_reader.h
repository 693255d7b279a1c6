#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace halvane {

// Reads the JSON that `ncm-cli` writes for the library: playlist lists and
// track pages. Output of any other shape gives an empty list.
class NetEaseCliReader final {
public:
    // {"data": {"records": [playlist, ...]}}, in the tool's order.
    static QList<NetEasePlaylistSummary> parsePlaylists(const QByteArray& output);

    // {"data": [track, ...]}, in the tool's order, each filed on a shelf.
    static QList<LibraryTrack> parseTrackPage(const QByteArray& output);

    // Liked songs (special type 5) first, then more tracks first; ties keep
    // their order.
    static QList<NetEasePlaylistSummary> ordered(QList<NetEasePlaylistSummary> playlists);

    // Trimmed, https, and sized 640x640 unless it already names a size;
    // none unless it is an http or https address.
    static std::optional<QString> normalizeCoverURL(const std::optional<QString>& address);

    static constexpr int kLikedSongsType = 5;
};

} // namespace halvane

#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvane {

class NetEaseCliClient;

// What one NetEase library sync found, for the record store to apply.
struct NetEaseSyncResult {
    enum class Outcome {
        abandoned,      // the source changed during a fetch: apply nothing
        noPlaylist,     // no playlist to read
        fetchFailed,    // a playlist was chosen but no track came back
        shelved,        // `tracks` go on the shelf
    };

    Outcome outcome = Outcome::abandoned;
    // The freshly fetched, ordered list; empty when the fetch gave nothing
    // (the store then keeps the playlists it had).
    QList<NetEasePlaylistSummary> playlists;
    // The playlist that was read; its id becomes the selected playlist.
    std::optional<NetEasePlaylistSummary> chosen;
    QList<LibraryTrack> tracks;
};

// The NetEase branch of the library sync: lists the playlists, chooses one
// (the liked songs by preference), and reads its tracks in pages of 500, at
// most five pages. Progress texts go to `progress` as the sync moves on;
// after every fetch `isCurrent` tells whether the result is still wanted.
// A fresh non-empty list goes to `playlistsFetched` as soon as it is read,
// and the chosen playlist to `playlistChosen` before its pages are read. A
// page whose run hit its time limit ends the sync as failed.
class NetEaseLibrarySync final {
public:
    using ProgressCallback = std::function<void(const QString& text)>;
    using CurrentCheck = std::function<bool()>;
    struct Listeners {
        std::function<void(const QList<NetEasePlaylistSummary>&)> playlistsFetched;
        std::function<void(const NetEasePlaylistSummary&)> playlistChosen;
    };

    static constexpr int kPageSize = 500;
    static constexpr int kLastPageOffset = 2000;

    NetEaseLibrarySync(NetEaseCliClient& client, ProgressCallback progress, CurrentCheck isCurrent,
                       Listeners listeners = {});

    // `knownPlaylists` and `selectedPlaylistId` are the store's (for example
    // from its cache file); they are used when the fresh fetch gives nothing.
    QCoro::Task<NetEaseSyncResult> run(std::optional<QString> requestedPlaylistId,
                                       QList<NetEasePlaylistSummary> knownPlaylists, QString selectedPlaylistId);

    // Requested id, else the selected id, else the liked songs, else the first.
    static std::optional<NetEasePlaylistSummary> pickPlaylist(const QList<NetEasePlaylistSummary>& playlists,
                                                              const std::optional<QString>& requestedId,
                                                              const QString& selectedId);

    // The closing text of a sync that shelved tracks.
    static QString shelvedText(qsizetype trackCount, qsizetype recordCount);
    static QString noPlaylistText();
    static QString fetchFailedText();

private:
    NetEaseCliClient& m_client;
    ProgressCallback m_progress;
    CurrentCheck m_isCurrent;
    Listeners m_listeners;
};

} // namespace halvane

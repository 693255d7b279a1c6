#pragma once

#include "model/browse_grouping_mode.h"
#include "model/library_backend.h"
#include "model/netease_playlist_summary.h"

#include <QList>
#include <QString>

#include <optional>

namespace halvane {

// The rows of the top bar's source, grouping and playlist popover, worked
// out from the store, the settings and the two providers; no widgets.
// Titles are plain text: a playlist name may hold "&" or markup and is
// drawn as it is.
namespace SourcePopoverModel {

enum class Action {
    selectAppleMusic,
    selectLocal,
    selectSpotify,
    selectNetEase,
    groupByAlbum,
    groupByTrack,
    selectPlaylist,
    addFolder,
    refresh,
    openSettings,
};

struct Row {
    Action action = Action::refresh;
    QString title;
    bool selected = false;      // option rows: drawn with the checkmark
    QString playlistId;         // selectPlaylist rows
    QString symbol;             // action rows: the drawn symbol's name
    bool unavailable = false;   // option rows: shown, marked, never chosen

    bool operator==(const Row&) const = default;
};

struct Inputs {
    LibraryBackend backend = LibraryBackend::appleMusic;
    bool labsEnabled = false;
    bool hasLocalFolders = false;
    bool spotifyConnected = false;
    // Whether this system has an Apple Music library to connect to.
    bool appleMusicAvailable = true;
    QList<NetEasePlaylistSummary> playlists;
    QString selectedPlaylistId;
    BrowseGroupingMode grouping = BrowseGroupingMode::byAlbum;
    // The source's word on its listed playlists (some were left out).
    std::optional<QString> playlistNotice;
};

struct Model {
    QList<Row> sources;              // two rows, or four with the labs rows
    QList<Row> displayModes;         // by album, by track
    QString playlistSectionTitle;    // empty when there are no playlists
    QList<Row> playlists;
    QString playlistNotice;          // shown under the playlists; empty: none
    bool showsAddFolder = false;     // the local source is active
    QList<Row> footer;               // refresh, settings

    bool operator==(const Model&) const = default;
};

inline const QString kSourcesTitle = QStringLiteral("音乐来源");
inline const QString kDisplayTitle = QStringLiteral("展示方式");
inline const QString kAddFolderTitle = QStringLiteral("添加本地音乐目录…");
// The mark beside a source this system cannot have.
inline const QString kUnavailableNote = QStringLiteral("此系统不可用");

Model build(const Inputs& inputs);

// The Spotify and NetEase rows show together when labs is on, one of the
// two is the source, or a Spotify account is connected.
bool showsLabsSources(const Inputs& inputs);
// "name (N)", or the name alone for fewer than one track.
QString playlistTitle(const NetEasePlaylistSummary& playlist);
// "Apple Music 歌单", "本地音乐文件夹", "网易云歌单" or "Spotify 歌单".
QString playlistSectionTitle(LibraryBackend backend);

// Whether the popover closes before the row acts (all rows but the two
// display rows, which act first and then close).
bool closesBeforeActing(Action action);

} // namespace SourcePopoverModel

} // namespace halvane

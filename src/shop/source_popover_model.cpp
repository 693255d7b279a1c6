/*
 * Works out the popover's content as plain values from one Inputs snapshot. build() joins the
 * source rows, display rows, playlists and footer, and decides titles, checkmarks and which parts
 * appear. Nothing is kept between calls, so equal inputs give equal models.
 */
#include "shop/source_popover_model.h"

#include "model/library_backend_traits.h"

namespace halvane::SourcePopoverModel {

namespace {

// The caller adds playlistId or unavailable where they apply; symbol stays empty.
Row option(Action action, const QString& title, bool selected)
{
    Row row;
    row.action = action;
    row.title = title;
    row.selected = selected;
    return row;
}

Row command(Action action, const QString& title, const QString& symbol)
{
    Row row;
    row.action = action;
    row.title = title;
    row.symbol = symbol;
    return row;
}

QList<Row> sourceRows(const Inputs& in)
{
    const QString localTitle = in.hasLocalFolders ? QStringLiteral("本地音乐") : QStringLiteral("本地音乐（选择文件夹…）");
    Row appleMusic = option(Action::selectAppleMusic, QStringLiteral("Apple Music"), in.backend == LibraryBackend::appleMusic);
    // Set apart from `selected`, so the row can be both checked and marked unavailable.
    appleMusic.unavailable = !in.appleMusicAvailable;
    QList<Row> rows{appleMusic, option(Action::selectLocal, localTitle, in.backend == LibraryBackend::localFiles)};
    if (showsLabsSources(in)) {
        rows.append(option(Action::selectSpotify, QStringLiteral("Spotify"), in.backend == LibraryBackend::spotify));
        rows.append(option(Action::selectNetEase, QStringLiteral("网易云音乐"), in.backend == LibraryBackend::netease));
    }
    return rows;
}

} // namespace

bool showsLabsSources(const Inputs& in)
{
    // The active source counts as well as the setting, so turning labs off does not hide the row
    // of the source in use.
    return in.labsEnabled || traitsOf(in.backend).isLabsSource || in.spotifyConnected;
}

QString playlistTitle(const NetEasePlaylistSummary& playlist)
{
    // A count of 12 turns "Jazz" into "Jazz (12)"; 0 or a negative count leaves "Jazz".
    if (playlist.trackCount < 1)
        return playlist.name;
    return playlist.name + QStringLiteral(" (") + QString::number(playlist.trackCount) + u')';
}

QString playlistSectionTitle(LibraryBackend backend)
{
    return QString::fromUtf8(traitsOf(backend).playlistSectionTitle);
}

bool closesBeforeActing(Action action)
{
    // A newly added action closes first unless it is excluded here.
    return action != Action::groupByAlbum && action != Action::groupByTrack;
}

Model build(const Inputs& in)
{
    Model model;
    model.sources = sourceRows(in);
    model.displayModes = {
        option(Action::groupByAlbum, QStringLiteral("按专辑展示"), in.grouping == BrowseGroupingMode::byAlbum),
        option(Action::groupByTrack, QStringLiteral("按单曲展示"), in.grouping == BrowseGroupingMode::byTrack),
    };
    // With no playlists the section title and the notice both stay empty, even if the source
    // supplied a notice.
    if (!in.playlists.isEmpty()) {
        model.playlistSectionTitle = playlistSectionTitle(in.backend);
        model.playlists.reserve(in.playlists.size());
        for (const NetEasePlaylistSummary& playlist : in.playlists) {
            // Matched by id, so playlists sharing a name are told apart; an id that matches none
            // leaves every playlist unchecked.
            Row row = option(Action::selectPlaylist, playlistTitle(playlist), playlist.id == in.selectedPlaylistId);
            row.playlistId = playlist.id;
            model.playlists.append(row);
        }
        model.playlistNotice = in.playlistNotice.value_or(QString());
    }
    model.showsAddFolder = traitsOf(in.backend).shelfFromFolders;
    model.footer = {
        command(Action::refresh, QStringLiteral("刷新唱片"), QStringLiteral("arrow.clockwise")),
        command(Action::openSettings, QStringLiteral("系统设置"), QStringLiteral("gearshape")),
    };
    return model;
}

} // namespace halvane::SourcePopoverModel

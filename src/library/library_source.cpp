/*
 * Default answers for sources without playlists to fetch or an application to launch: empty lists
 * and no launch.
 */
#include "library/library_source.h"

namespace halvane {

QCoro::Task<QList<NetEasePlaylistSummary>> LibrarySource::fetchPlaylists()
{
    co_return QList<NetEasePlaylistSummary>{};
}

QCoro::Task<QList<LibraryTrack>> LibrarySource::fetchTracks(QString)
{
    co_return QList<LibraryTrack>{};
}

bool LibrarySource::needsLaunch(Workspace&) const
{
    return false;
}

} // namespace halvane

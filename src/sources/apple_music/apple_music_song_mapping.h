#pragma once

#include "model/genre_shelf.h"
#include "model/library_track.h"
#include "platform/music_library_items.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace halvane {

// Turns library songs into shelf tracks. Pure functions, any thread.
namespace AppleMusicSongMapping {

// The track duration of a song that has none, in seconds.
inline constexpr double kFallbackDuration = 210;
// Cover size of a shelf track, in pixels.
inline constexpr int kTrackArtworkSize = 600;

// The shelf tracks of `songs`, and the songs behind them by id.
struct MappedSongs {
    QList<LibraryTrack> tracks;
    QHash<QString, MusicLibrarySong> songsById;
};

// One track per song, in order; a song whose lower-cased title, artist and
// album text repeat an earlier song's is left out.
MappedSongs map(const QList<MusicLibrarySong>& songs);

// The song's album title when it has one (also an empty one), else its title.
QString albumText(const MusicLibrarySong& song);

LibraryTrack track(const MusicLibrarySong& song);

// The shelf for Apple's genre names: the first keyword group found in the
// names (joined, lower-cased) decides; none, or no names, falls back to the
// keyword classifier over title, artist and album.
GenreShelf genreShelf(const QStringList& genreNames, const QString& artist, const QString& title,
                      const QString& album);

// Milliseconds since 1970 of an added date in seconds, cut toward zero; 0
// when there is none or it does not fit.
qint64 addTimeMs(const std::optional<double>& addedSeconds);

} // namespace AppleMusicSongMapping

} // namespace halvane

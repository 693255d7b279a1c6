#pragma once

#include "model/browse_grouping_mode.h"
#include "model/favorite_artist_shelf.h"
#include "model/genre_shelf.h"
#include "model/library_track.h"
#include "model/record_album_item.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace halvane {

// The album key -> shelf overrides the user chose.
using CustomGenres = QHash<QString, GenreShelf>;

// Everything a shelf rebuild derives from the tracks.
struct ShelfContents {
    QList<RecordAlbumItem> allDisplayItems;     // the records matching the search
    QHash<GenreShelf, int> genreCounts;         // records per shelf, `all` the total
    QList<FavoriteArtistShelf> topFavoriteArtists;
};

// Turns a flat track list into records: grouped by album key (in order of
// first appearance) or one per track, narrowed by a search text, counted per
// genre shelf, plus the shelves of the (at most two) artists with the most
// tracks. What depends only on the tracks (album keys, artist counts,
// lower-cased search texts) is worked out once per track list, so a search,
// grouping or custom-genre change costs one pass over the shown tracks.
class ShelfBuilder final {
public:
    static constexpr int kFavoriteArtistMinTracks = 6;
    static constexpr int kFavoriteArtistShelfCount = 2;

    void setTracks(const QList<LibraryTrack>& tracks);
    const QList<LibraryTrack>& tracks() const { return m_tracks; }

    ShelfContents build(const CustomGenres& customGenres, BrowseGroupingMode mode, const QString& searchQuery);

    // The shown records: those of a non-empty artist filter, else those of
    // the genre shelf, else all.
    static QList<RecordAlbumItem> filter(const QList<RecordAlbumItem>& items, GenreShelf genre,
                                         const std::optional<QString>& artistFilter);

    // The artist a favourite shelf is named after: the first "/" piece,
    // cut before a "feat"/"ft" word, trimmed.
    static QString primaryArtistName(const QString& artist);

    // A record of the tracks of one album key, in shelf order; none for no tracks.
    static std::optional<RecordAlbumItem> makeAlbumItem(const QString& key, const RecordTracks& group,
                                                        const CustomGenres& customGenres);
    static RecordAlbumItem makeTrackItem(const LibraryTrack& track, const CustomGenres& customGenres);

    // Any track of the record has this primary artist (case-insensitive).
    static bool itemMatchesArtist(const RecordAlbumItem& item, const QString& name);

private:
    static RecordAlbumItem trackItem(RecordTracks track, GenreShelf genre, QString subtitle);
    static QString trackSubtitle(const LibraryTrack& track);
    QList<int> shownTrackIndices(const QString& query);
    void makeSearchTexts();
    // Per album group: the custom genre of its key, if the user chose one.
    QList<std::optional<GenreShelf>> groupGenres(const CustomGenres& customGenres) const;
    void countFavoriteArtists();

    QList<LibraryTrack> m_tracks;
    QStringList m_groupKeys;               // per album group: its key
    QList<int> m_albumGroup;               // per track: index of its key among all keys
    // Per album group, its key's hash and its index, in order of hash: the
    // custom genres' few lookups a build cost a fraction of a hash of keys.
    QList<std::pair<quint32, int>> m_groupsByHash;
    int m_albumGroupCount = 0;
    QList<std::pair<QString, int>> m_favoriteArtists;   // name, track count; best first
    QList<quint8> m_favoriteMask;          // per track: bit k set when it matches favourite k
    QStringList m_searchTexts;             // lower-cased title, artist, album per track; made on first search
    // The last search and the tracks it showed.
    QString m_lastQuery;
    QList<int> m_lastShown;
};

} // namespace halvane

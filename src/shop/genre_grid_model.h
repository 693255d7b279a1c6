#pragma once

#include "model/favorite_artist_shelf.h"
#include "model/genre_shelf.h"
#include "model/record_album_item.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

namespace halvane {

// The cards of the shop's genre grid: the favourite artists first, then one
// card per genre shelf that holds records, each with up to four covers for
// its mosaic. Built in one pass over the shelf; no widgets.
namespace GenreGridModel {

// One cover of a mosaic: its address and the record it belongs to (the
// cover cache key).
struct MosaicCover {
    QString coverURL;
    QString recordId;

    bool operator==(const MosaicCover&) const = default;
};

struct Card {
    enum class Kind { artist, genre };

    Kind kind = Kind::genre;
    FavoriteArtistShelf artist;          // artist cards
    GenreShelf genre = GenreShelf::all;  // genre cards; artist cards use `all` for their accent
    int itemCount = 0;                   // the shelf's records (its albums for an artist)
    int badgeCount = 0;                  // tracks for an artist, records for a genre
    QList<MosaicCover> covers;           // at most four

    // "<name>" / "私藏歌手" / "N 首", or "<short name>" / subtitle / "N 张".
    QString title() const;
    QString subtitle() const;
    QString badge() const;
    // The record the opened shelf is centred on.
    int openIndex() const;

    bool operator==(const Card&) const = default;
};

inline constexpr int kMosaicCoverLimit = 4;
inline constexpr double kMosaicGap = 3;

// The genres with at least one record, in declaration order; never `all`.
QList<GenreShelf> listedGenres(const QHash<GenreShelf, int>& counts);

// Up to four covers: records without an address are skipped, each record
// counts once, shared addresses count per record.
QList<MosaicCover> mosaicCovers(const QList<RecordAlbumItem>& items);

// The genre's raw text without its short name, trimmed of spaces and tabs;
// the short name when nothing is left ("摇滚 Rock" gives "Rock").
QString genreSubtitle(GenreShelf genre);

// The cells of a mosaic of `count` covers in a square of `side`, gap 3:
// one full square for 0 or 1, two tall halves, a tall half and two
// squares, or 2 x 2 squares for four and more.
QList<QRectF> mosaicLayout(int count, double side);

// The artist cards, then the genre cards, over the store's shelf.
QList<Card> build(const QList<FavoriteArtistShelf>& artists, const QHash<GenreShelf, int>& counts,
                  const QList<RecordAlbumItem>& allItems);

} // namespace GenreGridModel

} // namespace halvane

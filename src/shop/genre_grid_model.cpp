/*
 * Turns artist shelves, genre counts and records into one flat list of cards, and computes the
 * cells of their mosaics. build() walks the records once, gathering counts and covers in arrays
 * indexed by the genre's enum value, and then makes the genre cards from those slots. Artist and
 * genre covers both go through takeCover(), whose result tells the caller when to stop offering
 * records.
 */
#include "shop/genre_grid_model.h"

#include "model/text_lines.h"
#include "shop/shop_page_state.h"

#include <array>

namespace halvane::GenreGridModel {

namespace {

// Gives each genre a slot as long as `ambient` stays the last enum value and the values run up
// from 0; a genre declared after it would be skipped by build().
constexpr int kGenreCount = int(GenreShelf::ambient) + 1;

// Adds the item's cover when the mosaic still has room; false when the
// mosaic is full.
bool takeCover(QList<MosaicCover>& covers, const RecordAlbumItem& item)
{
    if (covers.size() >= kMosaicCoverLimit)
        return false;
    // A record without an address, or one already taken below, uses no room, so the answer stays
    // true and the search goes on.
    if (!item.coverURL || item.coverURL->isEmpty())
        return true;
    for (const MosaicCover& taken : std::as_const(covers)) {
        if (taken.recordId == item.id)
            return true;
    }
    covers.append({*item.coverURL, item.id});
    // False comes back together with the fourth cover, so a caller can stop without offering a
    // fifth record.
    return covers.size() < kMosaicCoverLimit;
}

Card artistCard(const FavoriteArtistShelf& shelf)
{
    Card card;
    card.kind = Card::Kind::artist;
    card.artist = shelf;
    card.genre = GenreShelf::all;
    card.itemCount = int(shelf.albums.size());
    card.badgeCount = shelf.trackCount;
    card.covers = mosaicCovers(shelf.albums);
    return card;
}

} // namespace

QString Card::title() const
{
    return kind == Kind::artist ? artist.name : genreShortName(genre);
}

QString Card::subtitle() const
{
    return kind == Kind::artist ? QStringLiteral("私藏歌手") : genreSubtitle(genre);
}

QString Card::badge() const
{
    return QString::number(badgeCount) + (kind == Kind::artist ? QStringLiteral(" 首") : QStringLiteral(" 张"));
}

int Card::openIndex() const
{
    return openingCenterIndex(itemCount);
}

QList<GenreShelf> listedGenres(const QHash<GenreShelf, int>& counts)
{
    QList<GenreShelf> genres;
    for (const GenreShelf genre : allCases<GenreShelf>()) {
        if (genre != GenreShelf::all && counts.value(genre, 0) >= 1)
            genres.append(genre);
    }
    return genres;
}

QList<MosaicCover> mosaicCovers(const QList<RecordAlbumItem>& items)
{
    QList<MosaicCover> covers;
    for (const RecordAlbumItem& item : items) {
        if (!takeCover(covers, item))
            break;
    }
    return covers;
}

QString genreSubtitle(GenreShelf genre)
{
    const QString shortName = genreShortName(genre);
    QString rest = rawValue(genre);
    // Takes out every occurrence of the short name but leaves the space beside it, which the
    // trimming below removes.
    if (!shortName.isEmpty())
        rest.remove(shortName);
    const auto horizontalSpace = [](QChar c) { return c == u' ' || c == u'\t'; };
    const QString trimmed = trimmedWhere(rest, horizontalSpace).toString();
    return trimmed.isEmpty() ? shortName : trimmed;
}

// For a side of 212, c is 104.5: the second column starts at 107.5 and ends exactly at 212.
QList<QRectF> mosaicLayout(int count, double side)
{
    const double g = kMosaicGap;
    const double c = (side - g) * 0.5;
    switch (std::min(count, kMosaicCoverLimit)) {
    case 2:
        return {QRectF(0, 0, c, side), QRectF(c + g, 0, c, side)};
    case 3:
        return {QRectF(0, 0, c, side), QRectF(c + g, 0, c, c), QRectF(c + g, c + g, c, c)};
    case 4:
        return {QRectF(0, 0, c, c), QRectF(c + g, 0, c, c), QRectF(0, c + g, c, c), QRectF(c + g, c + g, c, c)};
    default:
        return {QRectF(0, 0, side, side)};
    }
}

QList<Card> build(const QList<FavoriteArtistShelf>& artists, const QHash<GenreShelf, int>& counts,
                  const QList<RecordAlbumItem>& allItems)
{
    QList<Card> cards;
    for (const FavoriteArtistShelf& shelf : artists)
        cards.append(artistCard(shelf));

    // One pass over the shelf: the records and the first covers of every genre.
    std::array<int, kGenreCount> itemCounts{};
    std::array<QList<MosaicCover>, kGenreCount> covers;
    std::array<bool, kGenreCount> coversFull{};
    for (const RecordAlbumItem& item : allItems) {
        const int g = int(item.genre);
        // The value is used as an array index, so one outside the enum's range must be skipped.
        if (g < 0 || g >= kGenreCount)
            continue;
        ++itemCounts[g];
        // Counting goes on after the mosaic is full; only the search for covers stops.
        if (!coversFull[g])
            coversFull[g] = !takeCover(covers[g], item);
    }
    for (const GenreShelf genre : listedGenres(counts)) {
        Card card;
        card.kind = Card::Kind::genre;
        card.genre = genre;
        // `counts` only decides which genres get a card; the number shown comes from the records
        // walked above.
        card.itemCount = itemCounts[int(genre)];
        card.badgeCount = card.itemCount;
        card.covers = covers[int(genre)];
        cards.append(card);
    }
    return cards;
}

} // namespace halvane::GenreGridModel

/*
 * These tests pin down how a flat list of tracks becomes the records, genre counts and favourite
 * artists of a shelf. Most of them pass a small track list through a helper that makes a new
 * builder, sets the tracks and builds once, then compare ids, fields or counts. A few keep one
 * builder across several builds, because it may carry search texts, the last search and overrides
 * from one build to the next. Tracks have to be set before a build, and setting them again must
 * drop what was kept for the old ones. The static functions for single records, primary artist
 * names and filtering are also called directly.
 */
#include "library/shelf_builder.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// An empty `albumId` makes the album key fall back to "name::artist", so leaving it out is itself
// a test input. Cover, quality tag and add time stay unset here; tests that need them assign them
// afterwards.
LibraryTrack builderTrack(const QString& id, const QString& title, const QString& artist, const QString& album,
                       const QString& albumId = {}, GenreShelf genre = GenreShelf::pop)
{
    LibraryTrack t;
    t.id = id;
    t.title = title;
    t.artist = artist;
    t.albumName = album;
    t.albumId = albumId;
    t.genre = genre;
    return t;
}

// Comparing the ids as one list checks membership, count and order in a single expectation.
QStringList ids(const QList<RecordAlbumItem>& items)
{
    QStringList out;
    for (const auto& item : items)
        out.append(item.id);
    return out;
}

// Shows which tracks a record holds and in what order, which the record's own id cannot tell.
QStringList trackIds(const RecordAlbumItem& item)
{
    QStringList out;
    for (const auto& t : item.tracks)
        out.append(t.id);
    return out;
}

// Each call uses a new builder, so no earlier search can affect the result. The test for typing
// relies on this to get its reference answers. Note that `custom` comes last here but first in
// `ShelfBuilder::build`.
ShelfContents buildShelf(const QList<LibraryTrack>& tracks, BrowseGroupingMode mode = BrowseGroupingMode::byAlbum,
                         const QString& query = {}, const CustomGenres& custom = {})
{
    ShelfBuilder builder;
    builder.setTracks(tracks);
    return builder.build(custom, mode, query);
}

// `count` tracks by `artist`, each on its own album.
QList<LibraryTrack> tracksBy(const QString& artist, int count)
{
    // For "Nine" and 9 the ids and album names run from "Nine0" to "Nine8". No album id is given,
    // so the keys "Nine0::Nine" to "Nine8::Nine" all differ and the number of albums equals the
    // number of tracks.
    QList<LibraryTrack> out;
    for (int i = 0; i < count; ++i)
        out.append(builderTrack(artist + QString::number(i), QStringLiteral("Song"), artist, artist + QString::number(i)));
    return out;
}

} // namespace

// Tracks of one album need not be next to each other: track 3 joins track 1 although "Red::Bob"
// begins between them, and a record keeps the place of its first track.
TEST(ShelfBuilder, AlbumsGroupByKeyInOrderOfFirstAppearance)
{
    const QList<LibraryTrack> tracks = {
        builderTrack("1", "One", "Ann", "Blue", "album-7"),
        builderTrack("2", "Two", "Bob", "Red"),             // key "Red::Bob"
        builderTrack("3", "Three", "Eve", "Other", "album-7"),   // the id wins over name and artist
        builderTrack("4", "Four", "Bob", "Red"),
        builderTrack("5", "Five", "Cid", "Red"),            // same name, other artist: another album
    };
    const ShelfContents shelf = buildShelf(tracks);
    EXPECT_EQ(ids(shelf.allDisplayItems), (QStringList{"album-7", "Red::Bob", "Red::Cid"}));
    EXPECT_EQ(trackIds(shelf.allDisplayItems.at(0)), (QStringList{"1", "3"}));
    EXPECT_EQ(trackIds(shelf.allDisplayItems.at(1)), (QStringList{"2", "4"}));
}

// Neighbours join one record by their album key, however it is spelled: an
// album id may equal another track's "name::artist", and equal names and
// artists part when an album id says so.
TEST(ShelfBuilder, NeighboursGroupByTheirKeyNotByTheirFields)
{
    // By key, tracks 1, 2, 3 and 6 belong to "Red::Bob" and tracks 4 and 5 to "Red::Cid".
    // Comparing name and artist instead would wrongly join 3 with 4 and 5 with 6, and would part 1
    // from 2.
    const QList<LibraryTrack> tracks = {
        builderTrack("1", "One", "Ann", "Blue", "Red::Bob"),
        builderTrack("2", "Two", "Bob", "Red"),
        builderTrack("3", "Three", "Bob", "Red"),
        builderTrack("4", "Four", "Bob", "Red", "Red::Cid"),
        builderTrack("5", "Five", "Cid", "Red"),
        builderTrack("6", "Six", "Cid", "Red", "Red::Bob"),
    };
    for (BrowseGroupingMode mode : {BrowseGroupingMode::byAlbum, BrowseGroupingMode::byTrack}) {
        // The override names the key, so it has to reach tracks 1 and 6, which carry it as an
        // album id, as well as 2 and 3, whose key is made from name and artist.
        const ShelfContents shelf = buildShelf(tracks, mode, {}, {{"Red::Bob", GenreShelf::jazzSoul}});
        if (mode == BrowseGroupingMode::byTrack) {
            QList<GenreShelf> genres;
            for (const RecordAlbumItem& item : shelf.allDisplayItems)
                genres.append(item.genre);
            EXPECT_EQ(genres, (QList<GenreShelf>{GenreShelf::jazzSoul, GenreShelf::jazzSoul, GenreShelf::jazzSoul,
                                                 GenreShelf::pop, GenreShelf::pop, GenreShelf::jazzSoul}));
            continue;
        }
        // Track 6 goes back to the first record even though the second one was opened in between.
        EXPECT_EQ(ids(shelf.allDisplayItems), (QStringList{"Red::Bob", "Red::Cid"}));
        EXPECT_EQ(trackIds(shelf.allDisplayItems.at(0)), (QStringList{"1", "2", "3", "6"}));
        EXPECT_EQ(trackIds(shelf.allDisplayItems.at(1)), (QStringList{"4", "5"}));
    }
}

TEST(ShelfBuilder, AlbumRecordTakesItsFieldsFromItsTracks)
{
    // All three share the id "a" and have no album name, so the record must find its title
    // elsewhere. Artists and genres differ to show which track supplies them.
    QList<LibraryTrack> tracks = {
        builderTrack("1", "Intro", "Ann", "", "a", GenreShelf::rock),
        builderTrack("2", "Two", "Bob", "", "a", GenreShelf::jazzSoul),
        builderTrack("3", "Three", "Bob", "", "a"),
    };
    // "Lossless" comes first in the list and "Hi-Res" last, so taking the first tag found would
    // fail the check below.
    tracks[0].qualityTag = QStringLiteral("Lossless");
    tracks[1].coverURL = QStringLiteral("https://img/2.jpg");
    tracks[2].coverURL = QStringLiteral("https://img/3.jpg");
    tracks[2].qualityTag = QStringLiteral("Hi-Res");
    tracks[0].addTime = 50;
    tracks[1].addTime = 900;
    tracks[2].addTime = 10;

    // `value(0)` gives a default item when the list is empty, so a failed build shows up as
    // mismatched fields instead of an out-of-range access.
    const RecordAlbumItem item = buildShelf(tracks).allDisplayItems.value(0);
    EXPECT_EQ(item.title, QStringLiteral("Intro"));   // no album name: the first title
    EXPECT_EQ(item.subtitle, QStringLiteral("Ann"));
    // The first track has no cover; the record takes the first one that is not empty, from track
    // 2, and not the later one of track 3.
    EXPECT_EQ(item.coverURL, QStringLiteral("https://img/2.jpg"));
    EXPECT_EQ(item.qualityTag, QStringLiteral("Hi-Res"));
    EXPECT_EQ(item.genre, GenreShelf::rock);
    // The largest of 50, 900 and 10, wherever it stands in the list.
    EXPECT_EQ(item.latestAddTime, 900);

    // An override for the album key beats the rock genre of the first track.
    EXPECT_EQ(buildShelf(tracks, BrowseGroupingMode::byAlbum, {}, {{"a", GenreShelf::ost}}).allDisplayItems.value(0).genre,
              GenreShelf::ost);
    // Without tracks there is nothing to derive a record from, so the result is empty.
    EXPECT_FALSE(ShelfBuilder::makeAlbumItem("a", {}, {}).has_value());
}

TEST(ShelfBuilder, TrackModeMakesOneRecordPerTrackAndFollowsAlbumOverrides)
{
    // Tracks 1 and 2 both have the key "Blue::Ann" but different genres of their own. The override
    // must replace both, while "Green::Bob" keeps pop.
    QList<LibraryTrack> tracks = {
        builderTrack("1", "One", "Ann", "Blue"),
        builderTrack("2", "Two", "Ann", "Blue", {}, GenreShelf::rock),
        builderTrack("3", "Three", "Bob", "Green"),
    };
    tracks[1].qualityTag = QStringLiteral("Lossless");
    const ShelfContents shelf =
        buildShelf(tracks, BrowseGroupingMode::byTrack, {}, {{"Blue::Ann", GenreShelf::folk}});
    EXPECT_EQ(ids(shelf.allDisplayItems), (QStringList{"1", "2", "3"}));
    const RecordAlbumItem& second = shelf.allDisplayItems.at(1);
    EXPECT_EQ(second.title, QStringLiteral("Two"));
    // The separator is not ASCII, so the expected text is decoded from UTF-8.
    EXPECT_EQ(second.subtitle, QString::fromUtf8("Ann · Blue"));
    EXPECT_EQ(second.qualityTag, QStringLiteral("Lossless"));
    EXPECT_EQ(second.genre, GenreShelf::folk);   // the album's override moves its single tracks
    EXPECT_EQ(shelf.allDisplayItems.at(0).genre, GenreShelf::folk);
    EXPECT_EQ(shelf.allDisplayItems.at(2).genre, GenreShelf::pop);
}

TEST(ShelfBuilder, TrackRecordsMatchSingleTrackRecordsAcrossOverrideChanges)
{
    QList<LibraryTrack> tracks = {
        builderTrack("1", "One", "Ann", "Blue"),
        builderTrack("2", "Two", "Bob", "Red", "album-red", GenreShelf::rock),
        builderTrack("3", "Three", "Ann", "Blue", {}, GenreShelf::jazzSoul),
        builderTrack("4", "Four", "Cy", "Red", "album-red"),
        builderTrack("5", "Five", "Dee", "Gold"),
    };
    tracks[3].coverURL = QStringLiteral("https://img.example/red.jpg");
    // The sets cover no override, then both kinds of key plus one that matches no track, then a
    // set without the earlier keys. In the last build tracks 1 to 4 must show their own genres
    // again.
    const CustomGenres overrides[] = {
        {},
        {{"album-red", GenreShelf::folk}, {"Blue::Ann", GenreShelf::electronic}, {"Nowhere::Nobody", GenreShelf::rock}},
        {{"Gold::Dee", GenreShelf::folk}},
    };
    // One builder over changing overrides: no override may stick to a later build.
    ShelfBuilder builder;
    builder.setTracks(tracks);
    for (const CustomGenres& custom : overrides) {
        // "red" occurs in the album name of tracks 2 and 4 and in no title or artist, so the album
        // check below is enough to work out the expected hits.
        for (const QString& query : {QString(), QStringLiteral("red")}) {
            const ShelfContents shelf = builder.build(custom, BrowseGroupingMode::byTrack, query);
            QList<RecordAlbumItem> expected;
            for (const LibraryTrack& track : std::as_const(tracks)) {
                if (query.isEmpty() || track.albumName.contains(query, Qt::CaseInsensitive))
                    expected.append(ShelfBuilder::makeTrackItem(track, custom));
            }
            // Whole records are compared, so a shortcut inside the builder has to agree with
            // `makeTrackItem` in all compared fields, not just in the genre.
            EXPECT_EQ(shelf.allDisplayItems, expected) << custom.size() << " overrides, query " << query.toStdString();
        }
    }
}

TEST(ShelfBuilder, AnOverrideMovesOnlyTheTracksOfItsAlbumWhenTwoKeysShareAHash)
{
    // Two album keys whose 32-bit hashes are equal in this run, found by search.
    QHash<quint32, QString> seen;
    QString first, second;
    // The loop ends once a second key is found. With 32-bit hashes a first collision is to be
    // expected after roughly 80,000 keys, so the search stays short.
    for (int i = 0; second.isEmpty(); ++i) {
        const QString key = QStringLiteral("album-%1").arg(i);
        // The cast cuts the hash to 32 bits; a collision at a wider size would be out of reach for
        // a search like this.
        const quint32 hash = quint32(qHash(key));
        if (const auto found = seen.constFind(hash); found != seen.cend()) {
            first = *found;
            second = key;
        }
        // Inserting comes after the lookup, or each key would find itself and `first` would equal
        // `second` at once.
        seen.insert(hash, key);
    }
    const QList<LibraryTrack> tracks = {
        builderTrack("1", "One", "Ann", "Blue", first),
        builderTrack("2", "Two", "Bob", "Red", second),
    };
    ShelfBuilder builder;
    builder.setTracks(tracks);
    // One record a track: each takes the override of its own album only.
    for (const QString& key : {first, second}) {
        // Overriding one key at a time, in both directions, shows a mix-up whichever of the two
        // keys the builder met first.
        const ShelfContents shelf = builder.build({{key, GenreShelf::folk}}, BrowseGroupingMode::byTrack, {});
        ASSERT_EQ(shelf.allDisplayItems.size(), 2);
        for (const RecordAlbumItem& item : shelf.allDisplayItems) {
            // In track mode a record holds one track, so its first track tells which album the
            // record belongs to.
            const bool overridden = item.tracks.first().albumId == key;
            EXPECT_EQ(item.genre, overridden ? GenreShelf::folk : GenreShelf::pop) << item.id.toStdString();
        }
    }
}

TEST(ShelfBuilder, SearchMatchesTitleArtistOrAlbumInsideWords)
{
    // Ten tracks share the album "rm", so a search can hit the whole album or part of it. Track 4
    // alone gets another title and a cover.
    QList<LibraryTrack> tracks;
    for (int i = 0; i < 10; ++i)
        tracks.append(builderTrack(QString::number(i), QStringLiteral("Track %1").arg(i), "Elton", "Rocket Man", "rm"));
    tracks[4].title = QStringLiteral("Blue Eyes");
    tracks[4].coverURL = QStringLiteral("https://img/4.jpg");
    tracks.append(builderTrack("k", "Song", "Kid Rock", "Other"));
    tracks.append(builderTrack("z", "Song", "Zed", "Zoo"));

    struct Row {
        const char* query;
        QStringList records;
    };
    // Blank queries, a line break included, count as no search, and "  BLUE " must be trimmed and
    // matched in any case. "rock" is found inside "Rocket" as well as in the artist "Kid Rock".
    const Row rows[] = {
        {"", {"rm", "Other::Kid Rock", "Zoo::Zed"}},
        {" \n ", {"rm", "Other::Kid Rock", "Zoo::Zed"}},
        {"rock", {"rm", "Other::Kid Rock"}},   // album name, artist name
        {"  BLUE ", {"rm"}},
        {"zoo", {"Zoo::Zed"}},
        {"nothing", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ids(buildShelf(tracks, BrowseGroupingMode::byAlbum, row.query).allDisplayItems), row.records)
            << row.query;

    // Every track of the album matches its artist and its name.
    for (const char* query : {"elton", "rocket"})
        EXPECT_EQ(buildShelf(tracks, BrowseGroupingMode::byAlbum, query).allDisplayItems.value(0).tracks.size(), 10)
            << query;

    // One hit of a ten-track album: the record holds that track alone.
    const RecordAlbumItem hit = buildShelf(tracks, BrowseGroupingMode::byAlbum, "blue").allDisplayItems.value(0);
    // The record is built from the hits, not from the full album: one track of ten remains.
    EXPECT_EQ(trackIds(hit), QStringList{"4"});
    EXPECT_EQ(hit.coverURL, QStringLiteral("https://img/4.jpg"));
}

TEST(ShelfBuilder, NewTracksReplaceTheSearchTexts)
{
    ShelfBuilder builder;
    // Both lists in this test have two tracks, so a builder that spotted new tracks by their
    // number alone would go on searching the old texts.
    builder.setTracks({builderTrack("1", "Alpha", "A", "X"), builderTrack("2", "Beta", "B", "Y")});
    EXPECT_EQ(builder.build({}, BrowseGroupingMode::byTrack, "alpha").allDisplayItems.size(), 1);
    builder.setTracks({builderTrack("3", "Gamma", "C", "Z"), builderTrack("4", "Delta", "D", "W")});
    EXPECT_EQ(ids(builder.build({}, BrowseGroupingMode::byTrack, "gamma").allDisplayItems), QStringList{"3"});
    // "alpha" had a hit before the tracks were replaced, so a remembered result would show up
    // here.
    EXPECT_TRUE(builder.build({}, BrowseGroupingMode::byTrack, "alpha").allDisplayItems.isEmpty());
}

TEST(ShelfBuilder, TypingOnNarrowsTheLastSearchAndGivesWhatAFreshSearchGives)
{
    // The remainders by 7 and 9 repeat together only after 63 tracks, so all 60 pairs of album and
    // artist differ. In album mode each track is therefore its own record.
    QList<LibraryTrack> tracks;
    for (int i = 0; i < 60; ++i)
        tracks.append(builderTrack(QString::number(i), QStringLiteral("Song %1").arg(i),
                                   QStringLiteral("Artist %1").arg(i % 7), QStringLiteral("Album %1").arg(i % 9)));
    // Typed on, typed back, replaced, cleared, typed again.
    const char* typed[] = {"a", "al", "alb", "album 1", "album", "song 1", "song 12", "art", "", "s", "so 3", "song"};
    for (const BrowseGroupingMode mode : {BrowseGroupingMode::byAlbum, BrowseGroupingMode::byTrack}) {
        // One builder lives through the whole sequence of queries, so each search may start from
        // the result of the one before.
        ShelfBuilder builder;
        builder.setTracks(tracks);
        for (const char* query : typed) {
            const ShelfContents contents = builder.build({}, mode, QString::fromUtf8(query));
            // The reference comes from a new builder. Going from "album 1" back to "album" must
            // widen the result again, and "song 1" after "album" must not be looked up among the
            // old hits alone.
            EXPECT_EQ(contents.allDisplayItems, buildShelf(tracks, mode, query).allDisplayItems) << query;
        }
    }

    // New tracks: a search that extends the last one looks at all of them.
    ShelfBuilder builder;
    // The first ten tracks are "Song 0" to "Song 9", so "song 5" has one hit.
    builder.setTracks(tracks.mid(0, 10));
    EXPECT_EQ(builder.build({}, BrowseGroupingMode::byTrack, "song 5").allDisplayItems.size(), 1);
    builder.setTracks(tracks);
    // "song 55" extends "song 5", but its track was not in the first ten. Narrowing the old hits
    // would find nothing.
    EXPECT_EQ(ids(builder.build({}, BrowseGroupingMode::byTrack, "song 55").allDisplayItems), QStringList{"55"});
}

TEST(ShelfBuilder, GenreCountsFollowTheShownRecords)
{
    const QList<LibraryTrack> tracks = {
        builderTrack("1", "A", "x", "One", {}, GenreShelf::rock),
        builderTrack("2", "B", "x", "One", {}, GenreShelf::jazzSoul),   // the album's first track decides
        builderTrack("3", "C", "x", "Two", {}, GenreShelf::rock),
        builderTrack("4", "D", "x", "Three", {}, GenreShelf::ambient),
    };
    const ShelfContents shelf = buildShelf(tracks);
    // Tracks 1 and 2 form one record, counted once as rock; with "Two" that makes rock 2, and
    // "Three" adds ambient 1. The whole hash is compared, so jazzSoul must be absent and not
    // present with a zero.
    const QHash<GenreShelf, int> expected{{GenreShelf::all, 3}, {GenreShelf::rock, 2}, {GenreShelf::ambient, 1}};
    EXPECT_EQ(shelf.genreCounts, expected);

    const ShelfContents searched = buildShelf(tracks, BrowseGroupingMode::byAlbum, "three");
    // Counts are taken after the search, so the rock records are gone from the total too.
    EXPECT_EQ(searched.genreCounts, (QHash<GenreShelf, int>{{GenreShelf::all, 1}, {GenreShelf::ambient, 1}}));
}

TEST(ShelfBuilder, PrimaryArtistName)
{
    struct Row {
        const char* artist;
        const char* primary;
    };
    // The name ends at a slash or at "feat" or "ft" as a word of its own, in any case. Empty
    // pieces before a slash are skipped, and "//", which leaves no name, comes back whole.
    // "featuring" and the "ft" inside "Daft" do not cut, nor do "&" and "、". In "A (feat. B)" the
    // bracket stays behind.
    const Row rows[] = {
        {"A/B", "A"},
        {"/ A /B", "A"},
        {"//", "//"},
        {"", ""},
        {"A feat. B", "A"},
        {"A FEAT B", "A"},
        {"A ft B", "A"},
        {"A Ft. B/C", "A"},
        {"A (feat. B)", "A ("},
        {"A featuring B", "A featuring B"},
        {"Daft Punk", "Daft Punk"},
        {"A & B", "A & B"},
        {"周杰伦、费玉清", "周杰伦、费玉清"},
        {"陈奕迅 feat. 王菲", "陈奕迅"},
        {"陈奕迅\u3000ft. 王菲", "陈奕迅"},
        {"  A  ", "A"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ShelfBuilder::primaryArtistName(QString::fromUtf8(row.artist)), QString::fromUtf8(row.primary))
            << row.artist;
}

TEST(ShelfBuilder, FavouriteArtistsNeedSixTracksAndRankByCountThenName)
{
    // "Five" is one track short, and the name that means "unknown singer" is left out despite its
    // 20 tracks. "Zed" is added before "Abe", so with 7 tracks each the order must come from the
    // name and not from the list.
    QList<LibraryTrack> tracks = tracksBy("Five", 5) + tracksBy("Nine", 9) + tracksBy("Zed", 7) + tracksBy("Abe", 7)
                                 + tracksBy(QString::fromUtf8("未知歌手"), 20);
    const ShelfContents shelf = buildShelf(tracks);
    ASSERT_EQ(shelf.topFavoriteArtists.size(), 2);
    EXPECT_EQ(shelf.topFavoriteArtists.at(0).name, QStringLiteral("Nine"));
    EXPECT_EQ(shelf.topFavoriteArtists.at(0).trackCount, 9);
    EXPECT_EQ(shelf.topFavoriteArtists.at(0).albums.size(), 9);
    EXPECT_EQ(shelf.topFavoriteArtists.at(1).name, QStringLiteral("Abe"));

    // Five and six tracks are the two sides of the limit.
    EXPECT_TRUE(buildShelf(tracksBy("Five", 5)).topFavoriteArtists.isEmpty());
    EXPECT_EQ(buildShelf(tracksBy("Six", 6)).topFavoriteArtists.size(), 1);
}

TEST(ShelfBuilder, FavouriteCountsAreExactButShelvesMatchAnyCase)
{
    QList<LibraryTrack> tracks = tracksBy("A", 4);
    for (const QString& artist : {QStringLiteral("A/B"), QStringLiteral("A feat. C"), QStringLiteral("a")})
        tracks.append(builderTrack(artist, "Song", artist, "Album " + artist));
    // "A" has six tracks (four plain, "A/B", "A feat. C"); "a" has one of its own.
    const ShelfContents shelf = buildShelf(tracks);
    ASSERT_EQ(shelf.topFavoriteArtists.size(), 1);
    EXPECT_EQ(shelf.topFavoriteArtists.at(0).name, QStringLiteral("A"));
    EXPECT_EQ(shelf.topFavoriteArtists.at(0).trackCount, 6);
    // The four plain albums, those of "A/B" and "A feat. C", and the one by "a" make seven.
    // Records are matched in any case, so the shelf can hold more albums than the six counted
    // tracks suggest.
    EXPECT_EQ(shelf.topFavoriteArtists.at(0).albums.size(), 7);

    // The search narrows the shelf's records, not its count.
    const ShelfContents searched = buildShelf(tracks, BrowseGroupingMode::byAlbum, "no such text");
    // An artist stays a favourite with an empty shelf: the ranking looks at all tracks, the albums
    // at the search result.
    ASSERT_EQ(searched.topFavoriteArtists.size(), 1);
    EXPECT_EQ(searched.topFavoriteArtists.at(0).trackCount, 6);
    EXPECT_TRUE(searched.topFavoriteArtists.at(0).albums.isEmpty());
}

TEST(ShelfBuilder, ArtistFilterWinsOverGenreFilter)
{
    // By primary name, tracks 1 and 3 belong to Ann in different letter case, and track 2 to Bob.
    // Bob's part in "Ann/Bob" does not count.
    const QList<LibraryTrack> tracks = {
        builderTrack("1", "S", "Ann/Bob", "One", {}, GenreShelf::rock),
        builderTrack("2", "S", "Bob", "Two", {}, GenreShelf::rock),
        builderTrack("3", "S", "ann ft. Cid", "Three", {}, GenreShelf::folk),
    };
    const QList<RecordAlbumItem> items = buildShelf(tracks).allDisplayItems;
    EXPECT_EQ(ids(ShelfBuilder::filter(items, GenreShelf::all, std::nullopt)).size(), 3);
    EXPECT_EQ(ids(ShelfBuilder::filter(items, GenreShelf::rock, std::nullopt)), (QStringList{"One::Ann/Bob", "Two::Bob"}));
    // With an artist given, the genre is ignored: the folk record appears although rock was asked
    // for.
    EXPECT_EQ(ids(ShelfBuilder::filter(items, GenreShelf::rock, QStringLiteral("ANN"))),
              (QStringList{"One::Ann/Bob", "Three::ann ft. Cid"}));
    // An empty name works like no name at all, so the genre decides again.
    EXPECT_EQ(ids(ShelfBuilder::filter(items, GenreShelf::folk, QString())), QStringList{"Three::ann ft. Cid"});
    EXPECT_TRUE(ShelfBuilder::filter(items, GenreShelf::ambient, std::nullopt).isEmpty());
}

/*
 * Follows songs on their way to tracks. AppleMusicSongMapping turns a song into a track, picks its
 * shelf and folds repeated songs into one, and fetchTracks collects songs from the library or from
 * one playlist and sends them through that mapping. A read also affects two pieces of provider
 * state, the song map by id and the last error, and the tests check when each is replaced, cleared
 * or kept. The fake's request log shows which calls were made and in what order.
 */
#include "apple_music_fixture.h"

#include "model/genre_classifier.h"
#include "sources/apple_music/apple_music_song_mapping.h"

#include <qcoro/qcorotask.h>

using namespace halvane;
using namespace halvane::test;

namespace {

// Runs the read to its end, so the song map and the last error can be checked straight after it.
QList<LibraryTrack> fetch(AppleMusicLibraryProvider& provider, std::optional<QString> playlistId)
{
    return QCoro::waitFor(provider.fetchTracks(std::move(playlistId)));
}

} // namespace

TEST(AppleMusicSongMappingTest, ATrackTakesTheSongsFieldsAndTheirFallbacks)
{
    // The album id is the album and the artist joined by "::", and the added date goes from
    // seconds to milliseconds, 1.5 to 1500.
    MusicLibrarySong full = librarySong(QStringLiteral("s1"), QStringLiteral("Song"), QStringLiteral("Band"),
                                        QStringLiteral("Record"));
    full.duration = 183.5;
    full.libraryAddedDate = 1.5;
    full.genreNames = {QStringLiteral("Rock")};
    EXPECT_EQ(AppleMusicSongMapping::track(full),
              (LibraryTrack{QStringLiteral("s1"), 0, QStringLiteral("Song"), QStringLiteral("Band"),
                            QStringLiteral("Record::Band"), QStringLiteral("Record"), 183.5,
                            QStringLiteral("https://art.example/s1/600x600.jpg"), QStringLiteral("Lossless"), 1500,
                            GenreShelf::rock}));

    // Only id, title and artist are set. The missing length becomes 210 s and the missing date 0,
    // while a missing cover stays missing.
    MusicLibrarySong bare;
    bare.id = QStringLiteral("s2");
    bare.title = QStringLiteral("Lonely");
    bare.artistName = QStringLiteral("Someone");
    const LibraryTrack fallback = AppleMusicSongMapping::track(bare);
    EXPECT_EQ(fallback.albumName, QStringLiteral("Lonely"));   // no album: the title
    EXPECT_EQ(fallback.albumId, QStringLiteral("Lonely::Someone"));
    EXPECT_EQ(fallback.duration, 210);
    EXPECT_EQ(fallback.coverURL, std::nullopt);
    EXPECT_EQ(fallback.addTime, 0);
    EXPECT_EQ(fallback.qualityTag, QStringLiteral("Lossless"));

    // The fallback to the title depends on whether the optional holds a value, not on whether the
    // text is empty. The album id then starts with the separator.
    bare.albumTitle = QString();   // an empty album title is still the album
    EXPECT_EQ(AppleMusicSongMapping::track(bare).albumName, QString());
    EXPECT_EQ(AppleMusicSongMapping::track(bare).albumId, QStringLiteral("::Someone"));
}

TEST(AppleMusicSongMappingTest, AddedDatesAreCutToWholeMilliseconds)
{
    // 0.0019999 s is 1.9999 ms and is cut to 1. The negative value gives -1, where rounding down
    // would give -2. A value such as 1e300 has to be caught before the cast, since converting a
    // double that does not fit qint64 is undefined in C++. It gives 0, the same as no date.
    const struct {
        std::optional<double> seconds;
        qint64 ms;
    } cases[] = {
        {1.5, 1500},
        {0.0019999, 1},     // cut, not rounded
        {-0.0019999, -1},   // toward zero
        {1'700'000'000.25, 1'700'000'000'250},
        {std::nullopt, 0},
        {1e300, 0},         // does not fit
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppleMusicSongMapping::addTimeMs(c.seconds), c.ms);
}

TEST(AppleMusicSongMappingTest, GenreNamesPickTheFirstMatchingGroup)
{
    // A name can fit several groups, so the order of the tests is part of the result: "Folk-Rock"
    // goes to rock, not folk. Moving a group moves such songs to another shelf.
    const struct {
        QStringList genres;
        GenreShelf shelf;
    } cases[] = {
        {{QStringLiteral("R&B/Soul")}, GenreShelf::jazzSoul},   // jazz and soul are tested first
        {{QStringLiteral("Hip-Hop/Rap")}, GenreShelf::hiphopRnb},
        {{QStringLiteral("Folk-Rock")}, GenreShelf::rock},
        {{QStringLiteral("Trap")}, GenreShelf::hiphopRnb},
        {{QStringLiteral("Electronica")}, GenreShelf::electronic},
        {{QStringLiteral("J-Pop")}, GenreShelf::cityPop},
        {{QStringLiteral("Anime"), QStringLiteral("Music")}, GenreShelf::ost},
        {{QStringLiteral("New"), QStringLiteral("Age")}, GenreShelf::ambient},   // joined with a space
        {{QStringLiteral("独立")}, GenreShelf::indie},
        {{QStringLiteral("Singer/Songwriter")}, GenreShelf::folk},
    };
    for (const auto& c : cases) {
        // The song's own texts are single letters, so that the shelf comes from the genre names
        // and not from the keyword classifier.
        EXPECT_EQ(AppleMusicSongMapping::genreShelf(c.genres, QStringLiteral("A"), QStringLiteral("T"),
                                                    QStringLiteral("B")),
                  c.shelf)
            << c.genres.join(QLatin1Char(' ')).toStdString();
    }
    // Nothing matching, or no names: the keyword classifier over the song.
    for (const QStringList& genres : {QStringList{QStringLiteral("Pop")}, QStringList{}}) {
        // Mind the order of the arguments: genreShelf takes the artist before the title,
        // classifyGenre the title before the artist. All are strings, so a swap would still
        // compile.
        EXPECT_EQ(AppleMusicSongMapping::genreShelf(genres, QStringLiteral("Artist"), QStringLiteral("Rain Study"),
                                                    QStringLiteral("Album")),
                  classifyGenre(QStringLiteral("Rain Study"), QStringLiteral("Artist"), QStringLiteral("Album")));
        // "Pop" matches no group, so the artist's name decides here, just as it does with an empty
        // list.
        EXPECT_EQ(AppleMusicSongMapping::genreShelf(genres, QStringLiteral("あいみょん"), QStringLiteral("Song"),
                                                    QStringLiteral("Album")),
                  GenreShelf::cityPop);
    }
}

TEST(AppleMusicSongMappingTest, SongsRepeatingTitleArtistAndAlbumInAnyCaseBecomeOneTrack)
{
    // Songs are compared after the album fallback. d has no album and so takes its title, "Song",
    // which makes e, with the album "SONG", a repeat of it. b repeats a, while c differs in the
    // album and stays. The first of each set is kept.
    const QList<MusicLibrarySong> songs = {
        librarySong(QStringLiteral("a"), QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Record")),
        librarySong(QStringLiteral("b"), QStringLiteral("SONG"), QStringLiteral("band"), QStringLiteral("RECORD")),
        librarySong(QStringLiteral("c"), QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Live")),
        librarySong(QStringLiteral("d"), QStringLiteral("Song"), QStringLiteral("Band"), std::nullopt),
        librarySong(QStringLiteral("e"), QStringLiteral("song"), QStringLiteral("BAND"), QStringLiteral("SONG")),
    };
    const AppleMusicSongMapping::MappedSongs mapped = AppleMusicSongMapping::map(songs);
    EXPECT_EQ(idsOf(mapped.tracks), (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_NE(mapped.tracks[0].albumId, mapped.tracks[1].albumId);
    // The map holds the kept songs alone, so the id of a dropped repeat such as b finds nothing in
    // it.
    EXPECT_EQ(QStringList(mapped.songsById.keys()).size(), 3);
    EXPECT_FALSE(mapped.songsById.contains(QStringLiteral("b")));
}

TEST_F(AppleMusicTest, TheWholeLibraryIsReadForNoIdAnEmptyIdAndTheAllEntry)
{
    const MusicLibrarySong one = librarySong(QStringLiteral("s1"), QStringLiteral("One"));
    const MusicLibrarySong two = librarySong(QStringLiteral("s2"), QStringLiteral("Two"));
    const MusicLibrarySong three = librarySong(QStringLiteral("s3"), QStringLiteral("Three"));
    library.songs = {one, two};
    library.playlists = {fakePlaylist(QStringLiteral("p1"), QStringLiteral("Mix"), {three, one}),
                         fakePlaylist(QStringLiteral("p2"), QStringLiteral("Broken"), {}),
                         fakePlaylist(QStringLiteral("p3"), QStringLiteral("More"), {three, two})};
    // The entries of p2 cannot be read. The read goes on to p3 all the same and skips what it
    // could not get.
    library.playlists[1].loadError = QStringLiteral("gone");
    // A music video has no song with it. Placed between two songs, it shows that such an entry is
    // passed over without ending the playlist.
    library.playlists[0].entries.insert(1, MusicPlaylistEntry{MusicPlaylistEntry::Kind::musicVideo, std::nullopt});

    for (const std::optional<QString>& id :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("__APPLE_ALL__"))}) {
        // Cleared in each round, so the log below holds the calls of a single read.
        library.requests.clear();
        const QList<LibraryTrack> tracks = fetch(provider(), id);
        // Library songs first, then playlist songs not met before, in order.
        EXPECT_EQ(idsOf(tracks), (QStringList{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")}));
        // Songs come first, then the playlists, then the entries of each playlist in turn, with p2
        // asked for although it fails. This order also decides which of two equal songs is met
        // first.
        EXPECT_EQ(library.requests, (QStringList{QStringLiteral("songs 1000"), QStringLiteral("playlists 200"),
                                                 QStringLiteral("entries p1"), QStringLiteral("entries p2"),
                                                 QStringLiteral("entries p3")}));
        EXPECT_EQ(provider().songMap().size(), 3);
    }
}

TEST_F(AppleMusicTest, OnePlaylistGivesItsSongsOnlyAndReplacesTheSongMap)
{
    const MusicLibrarySong one = librarySong(QStringLiteral("s1"), QStringLiteral("One"));
    const MusicLibrarySong two = librarySong(QStringLiteral("s2"), QStringLiteral("Two"));
    library.songs = {one, two};
    // The same song twice plus a video comes down to one track, so repeats are folded within a
    // single playlist too.
    library.playlists = {fakePlaylist(QStringLiteral("p1"), QStringLiteral("Mix"), {two, two})};
    library.playlists[0].entries.append(MusicPlaylistEntry{MusicPlaylistEntry::Kind::musicVideo, std::nullopt});
    fetch(provider(), std::nullopt);
    ASSERT_EQ(provider().songMap().size(), 2);

    EXPECT_EQ(idsOf(fetch(provider(), QStringLiteral("p1"))), QStringList{QStringLiteral("s2")});
    // s1 is gone from the map: a read of one playlist replaces the earlier songs rather than
    // adding to them.
    EXPECT_EQ(QStringList(provider().songMap().keys()), QStringList{QStringLiteral("s2")});
    // The playlist is looked up by its own id before its entries are read, without asking for the
    // library's songs.
    EXPECT_EQ(library.requests.mid(library.requests.size() - 2),
              (QStringList{QStringLiteral("playlist p1"), QStringLiteral("entries p1")}));
}

TEST_F(AppleMusicTest, APlaylistThatCannotBeReadGivesNothingAndEmptiesTheSongMap)
{
    library.songs = {librarySong(QStringLiteral("s1"), QStringLiteral("One"))};
    library.playlists = {fakePlaylist(QStringLiteral("p1"), QStringLiteral("Mix"))};
    library.playlists[0].loadError = QStringLiteral("gone");
    // Fills the map again before each failure. The playlist error is lifted because the last
    // failure below sets it. The entries of p1 fail here as well, but the whole-library read
    // passes over that, so s1 alone is in the map.
    const auto fill = [&] {
        library.playlistsError.reset();
        fetch(provider(), std::nullopt);
        ASSERT_EQ(provider().songMap().size(), 1);
    };
    // Each function prepares its failure when called and returns the id to read.
    const auto failures = std::initializer_list<std::function<QString()>>{
        [&] { return QStringLiteral("deleted"); },                                         // no such playlist
        [&] { return QStringLiteral("p1"); },                                              // entries fail
        [&] { library.playlistsError = QStringLiteral("offline"); return QStringLiteral("p1"); },   // request fails
    };
    for (const auto& failure : failures) {
        fill();
        // A failed song request sets the error but keeps the map. Both are therefore filled before
        // the playlist read, and the checks below can show that it empties the one and clears the
        // other.
        library.songsError = QStringLiteral("earlier");   // leave a library error behind first
        fetch(provider(), std::nullopt);
        library.songsError.reset();
        ASSERT_TRUE(provider().lastError().has_value());

        // Called only after fill and the library read, since fill would lift the playlist error
        // that the third function sets.
        const QString id = failure();
        EXPECT_TRUE(fetch(provider(), id).isEmpty());
        EXPECT_TRUE(provider().songMap().isEmpty());
        EXPECT_EQ(provider().lastError(), std::nullopt);
    }
}

TEST_F(AppleMusicTest, AFailedSongRequestReportsItAndKeepsTheSongMap)
{
    library.songs = {librarySong(QStringLiteral("s1"), QStringLiteral("One"))};
    fetch(provider(), std::nullopt);
    library.songsError = QStringLiteral("The operation couldn’t be completed.");
    EXPECT_TRUE(fetch(provider(), std::nullopt).isEmpty());
    // The message is a fixed opening followed by the library's own text, unchanged.
    EXPECT_EQ(provider().lastError(), QStringLiteral("读取 Apple Music 资料库失败：The operation couldn’t be completed."));
    // Unlike a playlist that cannot be read, a failed song request leaves the map of the earlier
    // read in place.
    EXPECT_EQ(provider().songMap().size(), 1);
    EXPECT_EQ(library.requests.last(), QStringLiteral("songs 1000"));   // no playlist request after it

    // A failed playlist request still gives the library songs.
    library.songsError.reset();
    library.playlistsError = QStringLiteral("offline");
    // Playlists only add to the library's songs, so losing them is not reported as an error, and
    // the error of the read before is cleared.
    EXPECT_EQ(fetch(provider(), std::nullopt).size(), 1);
    EXPECT_EQ(provider().lastError(), std::nullopt);
}

TEST_F(AppleMusicTest, TheReadWhoseMappingRunsLastDecidesTheSongMap)
{
    library.songs = {librarySong(QStringLiteral("s1"), QStringLiteral("One"))};
    library.playlists = {fakePlaylist(QStringLiteral("p1"), QStringLiteral("Mix"),
                                      {librarySong(QStringLiteral("s9"), QStringLiteral("Nine"))})};
    // With answers deferred, both reads start and wait at their first request, so the test can
    // choose the order in which they go on.
    library.gate.deferring = true;
    QCoro::Task<QList<LibraryTrack>> whole = provider().fetchTracks(std::nullopt);
    QCoro::Task<QList<LibraryTrack>> single = provider().fetchTracks(QStringLiteral("p1"));
    // The whole-library read was started first and waits at index 0, so index 1 belongs to the
    // single read.
    library.gate.release(1);   // the playlist request of the single read
    // This request was queued after the song request that is still waiting, so it is the newest
    // one.
    library.gate.releaseNewest();   // its entries
    EXPECT_EQ(QStringList(provider().songMap().keys()), QStringList{QStringLiteral("s9")});
    // Switched off before the release, because the whole-library read has its playlist and entries
    // requests still to make and these must not be held again.
    library.gate.deferring = false;
    library.gate.releaseAll();   // the whole-library read ends last
    EXPECT_EQ(idsOf(QCoro::waitFor(std::move(whole))), (QStringList{QStringLiteral("s1"), QStringLiteral("s9")}));
    // The read that was started first wins because it was mapped last: the map follows the order
    // of finishing, not of starting.
    EXPECT_EQ(provider().songMap().size(), 2);
    // The single read still returns its own track. The overlap changes the shared map, not the
    // lists handed back.
    EXPECT_EQ(QCoro::waitFor(std::move(single)).size(), 1);
}

/*
 * Pins down how playlists are ranked and listed. Favourites are recognised by a keyword in the
 * name and moved to the front by rank, then comes an entry for the whole library, then the rest in
 * the order received. The provider tests fill the fake library, run fetchPlaylists to its end with
 * QCoro::waitFor and compare the names in order.
 */
#include "apple_music_fixture.h"

#include "sources/apple_music/apple_music_playlist_order.h"

#include <qcoro/qcorotask.h>

using namespace halvane;
using namespace halvane::test;

namespace {

QStringList namesOf(const QList<NetEasePlaylistSummary>& playlists)
{
    QStringList names;
    for (const NetEasePlaylistSummary& playlist : playlists)
        names.append(playlist.name);
    return names;
}

const QString kWholeLibrary = QStringLiteral("全部资料库");

} // namespace

TEST(AppleMusicPlaylistOrderTest, FavoriteRankByKeyword)
{
    const struct {
        const char* name;
        int rank;
    } cases[] = {
        {"收藏的歌曲", 0},
        {"我喜欢的音乐", 1},
        {"喜爱歌曲", 2},
        {"Favorite Songs", 2},            // lower-cased before the test
        {"FAVOURITE SONGS of 2024", 2},
        {"我喜欢的音乐 收藏的歌曲", 0},   // the first keyword of the table decides
        {"我的我喜欢的音乐合集", 1},      // contained is enough
        {"Favorites", 10},
        {"", 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppleMusicPlaylistOrder::favoriteRank(QString::fromUtf8(c.name)), c.rank) << c.name;
}

TEST_F(AppleMusicTest, PlaylistsAreSummarizedWithTheWholeLibraryEntryAfterTheFavourites)
{
    library.playlists = {
        fakePlaylist(QStringLiteral("p1"), QStringLiteral("Road Trip")),
        fakePlaylist(QStringLiteral("p2"), QStringLiteral("喜爱歌曲")),
        fakePlaylist(QStringLiteral("p3"), QStringLiteral("收藏的歌曲")),
        fakePlaylist(QStringLiteral("p4"), QStringLiteral("Chill")),
        fakePlaylist(QStringLiteral("p5"), QStringLiteral("我喜欢的音乐")),
        fakePlaylist(QStringLiteral("p6"), QStringLiteral("Favorite Songs")),
    };
    library.playlists[0].playlist.artwork = MusicArtwork{QStringLiteral("https://art.example/p1/{w}x{h}bb.jpg")};
    library.playlists[3].playlist.artwork = MusicArtwork{QString()};   // artwork without an address

    // The ranks are p3 0, p5 1, p2 and p6 2, p1 and p4 10. Playlists of equal rank keep their
    // order of arrival, so a sort used here has to be stable.
    const QList<NetEasePlaylistSummary> result = QCoro::waitFor(provider().fetchPlaylists());
    EXPECT_EQ(library.requests, QStringList{QStringLiteral("playlists 200")});
    EXPECT_EQ(namesOf(result), (QStringList{QStringLiteral("收藏的歌曲"), QStringLiteral("我喜欢的音乐"),
                                            QStringLiteral("喜爱歌曲"), QStringLiteral("Favorite Songs"), kWholeLibrary,
                                            QStringLiteral("Road Trip"), QStringLiteral("Chill")}));
    // The id is the one fetchTracks takes for the whole library, so the two must stay the same
    // text. The 5 sets this entry apart from ordinary playlists, which have 0 in that place.
    EXPECT_EQ(result[4], (NetEasePlaylistSummary{QStringLiteral("__APPLE_ALL__"), 0, kWholeLibrary, 0, 5, std::nullopt}));
    // The {w} and {h} placeholders of the artwork address are both filled with 400.
    EXPECT_EQ(result[5], (NetEasePlaylistSummary{QStringLiteral("p1"), 0, QStringLiteral("Road Trip"), 0, 0,
                                                 QStringLiteral("https://art.example/p1/400x400bb.jpg")}));
    // Artwork without an address gives no cover at all, not an empty string.
    EXPECT_EQ(result[6].coverURL, std::nullopt);
    EXPECT_EQ(result[6].specialType, 0);
}

TEST_F(AppleMusicTest, WithoutFavouritesOrPlaylistsTheWholeLibraryComesFirst)
{
    EXPECT_EQ(namesOf(QCoro::waitFor(provider().fetchPlaylists())), QStringList{kWholeLibrary});

    // Both names rank 10 and B stays ahead of A: names are not sorted alphabetically.
    library.playlists = {fakePlaylist(QStringLiteral("p1"), QStringLiteral("B")),
                         fakePlaylist(QStringLiteral("p2"), QStringLiteral("A"))};
    EXPECT_EQ(namesOf(QCoro::waitFor(provider().fetchPlaylists())),
              (QStringList{kWholeLibrary, QStringLiteral("B"), QStringLiteral("A")}));
}

TEST_F(AppleMusicTest, AFailedPlaylistRequestOffersTheWholeLibraryAloneAndKeepsTheError)
{
    // A failed track read leaves an error behind first. Without it the comparison at the end could
    // hold with both sides empty and prove nothing.
    library.songsError = QStringLiteral("offline");
    QCoro::waitFor(provider().fetchTracks(std::nullopt));
    const std::optional<QString> before = provider().lastError();
    ASSERT_TRUE(before.has_value());

    // This name has rank 0 and would lead the list if the request succeeded, so its absence shows
    // that nothing of the failed request is used.
    library.playlists = {fakePlaylist(QStringLiteral("p1"), QStringLiteral("收藏的歌曲"))};
    library.playlistsError = QStringLiteral("timed out");
    EXPECT_EQ(namesOf(QCoro::waitFor(provider().fetchPlaylists())), QStringList{kWholeLibrary});
    EXPECT_EQ(provider().lastError(), before);
}

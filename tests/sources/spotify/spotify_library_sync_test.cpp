/*
 * Drives the library provider against a local fake web server and checks what it makes of
 * playlists and tracks: paging along next links, filtering, fallbacks and errors. A test that
 * needs a login calls makeSignedIn, registers replies on the server and runs a fetch to its end
 * with finish. It then looks at the result, the provider's error or left-out flag, and the
 * requests the server recorded. Registering a path again replaces its reply, which lets a test
 * change the service's behaviour midway. Some checks skip the server and ask the parser or the
 * page walk directly.
 */
#include "spotify_provider_fixture.h"

#include "sources/spotify/spotify_library_parser.h"
#include "sources/spotify/spotify_page_walk.h"

using namespace halvane;
using namespace halvane::test;

namespace {

// A track in the shape of the API's replies. The index goes into id and name, so a test can tell
// which item landed where: 499 gives t499. Artist, album and duration are the same for all.
QJsonObject trackObject(int index)
{
    return {{"id", QStringLiteral("t%1").arg(index)},
            {"name", QStringLiteral("Song %1").arg(index)},
            {"duration_ms", 200000},
            {"artists", QJsonArray{QJsonObject{{"name", "A"}}}},
            {"album", QJsonObject{{"id", "al"}, {"name", "Album"}}}};
}

} // namespace

// Adds to the provider fixture a paged stock of liked songs and a track fetch that waits for its
// result.
class SpotifyLibrarySyncTest : public SpotifyProviderFixture {
protected:
    // `total` liked songs served 50 a page, with `next` links on this server.
    void serveLikedSongs(int total)
    {
        server.on(QStringLiteral("/v1/me/tracks"), [this, total](const RecordedRequest& request) {
            // The first request may carry no offset; the missing value is an empty string, which
            // toInt turns into 0, so the page starts at the first song.
            const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
            QJsonArray items;
            for (int i = offset; i < qMin(total, offset + 50); ++i)
                items.append(QJsonObject{{"track", trackObject(i)}});
            QJsonObject page{{"items", items}};
            // The last page carries no link. With 600 songs that is the page at offset 550, as 550
            // + 50 is no longer below 600.
            if (offset + 50 < total)
                page.insert("next", QString(server.baseUrl() + QStringLiteral("/v1/me/tracks?limit=50&offset=%1").arg(offset + 50)));
            return FakeResponse::json(json(page));
        });
    }

    // Without a playlist id this reads the liked songs, otherwise that playlist. The progress list
    // may be null, and the page texts are then dropped; if given, it must outlive the call, as the
    // callback writes through the pointer.
    QList<LibraryTrack> fetch(std::optional<QString> playlistId, QStringList* progress = nullptr)
    {
        return finish(provider->fetchTracks(playlistId, [progress](QString text) {
            if (progress)
                progress->append(text);
        }));
    }
};

// Of the four items, followed is dropped because it belongs to someone else and is not
// collaborative, and nameless because it has no name. With the liked-songs entry in front, three
// remain.
TEST_F(SpotifyLibrarySyncTest, PlaylistsStartWithLikedSongsAndKeepOnlyOwnOrCollaborativeOnes)
{
    makeSignedIn();
    const QJsonArray items{
        QJsonObject{{"id", "mine"}, {"name", "Mine"}, {"owner", QJsonObject{{"id", "me"}}},
                    {"items", QJsonObject{{"total", 12}}}, {"tracks", QJsonObject{{"total", 30}}},
                    {"images", QJsonArray{QJsonObject{{"url", "http://img/1"}}}}},
        QJsonObject{{"id", "followed"}, {"name", "Followed"}, {"owner", QJsonObject{{"id", "other"}}}},
        QJsonObject{{"id", "shared"}, {"name", "Shared"}, {"owner", QJsonObject{{"id", "other"}}},
                    {"collaborative", true}, {"tracks", QJsonObject{{"total", 7}}}},
        QJsonObject{{"id", "nameless"}},
    };
    server.on(QStringLiteral("/v1/me/playlists"), FakeResponse::json(json({{"items", items}})));

    const QList<NetEasePlaylistSummary> playlists = finish(provider->fetchPlaylists());
    ASSERT_EQ(playlists.size(), 3);
    EXPECT_EQ(playlists[0], SpotifyLibraryParser::likedSongsEntry());
    EXPECT_EQ(playlists[0].name, QStringLiteral("收藏的歌曲 (Liked Songs)"));
    EXPECT_EQ(playlists[0].specialType, 5);
    EXPECT_EQ(playlists[1].id, QStringLiteral("mine"));
    EXPECT_EQ(playlists[1].trackCount, 12);
    EXPECT_EQ(playlists[1].coverURL, QStringLiteral("http://img/1"));
    EXPECT_EQ(playlists[2].id, QStringLiteral("shared"));
    // This one has a total under tracks only, which is used when there is none under items.
    EXPECT_EQ(playlists[2].trackCount, 7);

    // Without a user id (the profile read failed) nothing is filtered out.
    const std::optional<QList<NetEasePlaylistSummary>> unfiltered =
        SpotifyLibraryParser::playlists(QJsonObject{{"items", items}}, QString());
    ASSERT_TRUE(unfiltered.has_value());
    // These are mine, followed and shared. The nameless item is still dropped, and there is no
    // liked-songs entry, as the provider adds that one and not the parser.
    EXPECT_EQ(unfiltered->size(), 3);

    // A failing listing still gives the liked songs.
    server.on(QStringLiteral("/v1/me/playlists"), FakeResponse::json("{}", 500));
    EXPECT_EQ(finish(provider->fetchPlaylists()), QList<NetEasePlaylistSummary>{SpotifyLibraryParser::likedSongsEntry()});
}

// Covers three ways a walk can end: by itself well below the page cap, cut off by the cap, and by
// itself on the very page where the cap is reached.
TEST_F(SpotifyLibrarySyncTest, PlaylistsFollowTheirNextLinksUpToTheirPageCap)
{
    makeSignedIn();
    // `total` own playlists, `perPage` a page, each page linking to the next.
    const auto servePlaylists = [this](int total, int perPage) {
        // The server keeps this handler after servePlaylists returns, so the two numbers are
        // captured by value.
        server.on(QStringLiteral("/v1/me/playlists"), [this, total, perPage](const RecordedRequest& request) {
            const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
            QJsonArray items;
            for (int i = offset; i < qMin(total, offset + perPage); ++i)
                items.append(QJsonObject{{"id", QStringLiteral("p%1").arg(i)}, {"name", QStringLiteral("List %1").arg(i)},
                                         {"owner", QJsonObject{{"id", "me"}}}});
            QJsonObject page{{"items", items}};
            if (offset + perPage < total)
                page.insert("next", QString(server.baseUrl() + QStringLiteral("/v1/me/playlists?offset=%1").arg(offset + perPage)));
            return FakeResponse::json(json(page));
        });
    };

    servePlaylists(120, 50);
    const QList<NetEasePlaylistSummary> all = finish(provider->fetchPlaylists());
    EXPECT_FALSE(provider->playlistsLeftOut());
    // These are the 120 playlists and the liked-songs entry. At 50 a page the walk asks for
    // offsets 0, 50 and 100, which makes the three requests checked below.
    ASSERT_EQ(all.size(), 121);
    EXPECT_EQ(all[0], SpotifyLibraryParser::likedSongsEntry());
    EXPECT_EQ(all[1].id, QStringLiteral("p0"));
    EXPECT_EQ(all[120].id, QStringLiteral("p119"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me/playlists")).size(), 3);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me/playlists")).last().headers.value("authorization"), "Bearer access-1");

    // The server goes on counting when its handler is replaced, so the requests made so far are
    // taken off the next count.
    const qsizetype before = server.requestsTo(QStringLiteral("/v1/me/playlists")).size();
    // With one playlist a page, the number of playlists read equals the number of pages read, so
    // the cap shows directly in the size of the result. The 100 pages on offer are more than the
    // cap.
    servePlaylists(100, 1);
    EXPECT_EQ(finish(provider->fetchPlaylists()).size(), 1 + SpotifyLibraryProvider::kMaxPlaylistPages);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me/playlists")).size() - before, SpotifyLibraryProvider::kMaxPlaylistPages);
    // More were listed than read: the source says so.
    EXPECT_TRUE(provider->playlistsLeftOut());

    // Exactly as many pages as the cap: nothing was left out.
    servePlaylists(SpotifyLibraryProvider::kMaxPlaylistPages, 1);
    EXPECT_EQ(finish(provider->fetchPlaylists()).size(), 1 + SpotifyLibraryProvider::kMaxPlaylistPages);
    // The size is the same as in the cut-off case above; what differs is that the last page read
    // carries no next link.
    EXPECT_FALSE(provider->playlistsLeftOut());
}

TEST_F(SpotifyLibrarySyncTest, ANextLinkBackToAPageAlreadyReadEndsTheListing)
{
    makeSignedIn();
    // Page 0 links to page 1, page 1 back to page 0.
    const auto loop = [this](const QString& path, const char* listKey, std::function<QJsonObject(int)> entry) {
        server.on(path, [this, path, listKey, entry](const RecordedRequest& request) {
            const int page = request.query.queryItemValue(QStringLiteral("page")).toInt();
            // Page 1 links to the address the provider starts from, limit included; another query
            // would count as a new page and lead to a third request. A request without a page
            // value reads as page 0.
            const QString next = server.baseUrl() + path + (page == 0 ? QStringLiteral("?page=1") : QStringLiteral("?limit=50"));
            return FakeResponse::json(json({{listKey, QJsonArray{entry(page)}}, {"next", next}}));
        });
    };
    loop(QStringLiteral("/v1/me/playlists"), "items", [](int page) {
        // Marked as collaborative so that the entry passes the ownership filter without naming an
        // owner.
        return QJsonObject{{"id", QStringLiteral("p%1").arg(page)}, {"name", "n"}, {"collaborative", true}};
    });
    loop(QStringLiteral("/v1/me/tracks"), "items", [](int page) { return QJsonObject{{"track", trackObject(page)}}; });

    const QList<NetEasePlaylistSummary> playlists = finish(provider->fetchPlaylists());
    ASSERT_EQ(playlists.size(), 3);   // liked songs, p0, p1
    EXPECT_EQ(playlists[2].id, QStringLiteral("p1"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me/playlists")).size(), 2);
    // Ending on a loop is not the same as ending on the cap: the pages were all read, so nothing
    // counts as left out.
    EXPECT_FALSE(provider->playlistsLeftOut());

    const QList<LibraryTrack> tracks = fetch(std::nullopt);
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me/tracks")).size(), 2);
}

// The server reads a request by its scheme, host, port, path and query: a
// link that differs from a page read before only in what never reaches the
// server (a fragment, the case of the scheme) is that page again.
TEST_F(SpotifyLibrarySyncTest, ANextLinkToAPageReadBeforeInAnotherSpellingEndsTheListing)
{
    makeSignedIn();
    // Host and port without the scheme, so that a case can put its own spelling of the scheme in
    // front.
    const QString authority = server.baseUrl().mid(QStringLiteral("http://").size());
    struct Case {
        const char* name;
        std::function<QString(int)> link;   // the link in the reply to the request of this number
    };
    // The start page links to this page, and this page links to itself in another spelling. The
    // walk must therefore make two requests, one for each, and bring one track from each.
    const QString page = QStringLiteral("/v1/me/tracks?page=1");
    const Case cases[] = {
        {"a fragment that counts up", [&](int n) -> QString { return server.baseUrl() + page + QStringLiteral("#%1").arg(n); }},
        {"a fragment once, then none",
         [&](int n) -> QString { return server.baseUrl() + page + QString(n == 1 ? QStringLiteral("#top") : QString()); }},
        {"an empty fragment", [&](int n) -> QString { return server.baseUrl() + page + QString(n > 1 ? QStringLiteral("#") : QString()); }},
        {"the scheme in capitals",
         [&](int n) -> QString { return QString(n == 1 ? QStringLiteral("http://") : QStringLiteral("HTTP://")) + authority + page; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int requests = 0;
        // The handler refers to this round's counter and case; the next round registers its own
        // before it fetches. Numbering the tracks by request gives the two pages different songs.
        server.on(QStringLiteral("/v1/me/tracks"), [&](const RecordedRequest&) {
            ++requests;
            return FakeResponse::json(json({{"items", QJsonArray{QJsonObject{{"track", trackObject(requests)}}}},
                                            {"next", c.link(requests)}}));
        });
        EXPECT_EQ(fetch(std::nullopt).size(), 2);
        EXPECT_EQ(requests, 2);
    }
}

// The same for the port: a link that writes out the default port of its
// scheme names the page read without it (the fake server cannot listen on
// a default port, so the walk is asked directly).
TEST_F(SpotifyLibrarySyncTest, ALinkThatWritesOutTheDefaultPortOrChangesTheHostsCaseIsThePageReadBefore)
{
    struct Case {
        const char* base;
        const char* link;
        // True when the link must count as a page not read yet, false when it is the start page in
        // another spelling.
        bool followed;
    };
    const Case cases[] = {
        {"https://api.spotify.test", "https://api.spotify.test:443/v1/me/tracks?limit=50", false},
        {"https://api.spotify.test", "https://API.Spotify.TEST/v1/me/tracks?limit=50#more", false},
        {"https://api.spotify.test", "HTTPS://api.spotify.test:443/v1/me/tracks?limit=50#", false},
        {"http://api.spotify.test", "http://api.spotify.test:80/v1/me/tracks?limit=50", false},
        {"https://api.spotify.test:443", "https://api.spotify.test/v1/me/tracks?limit=50", false},
        // Another query or path is another page.
        {"https://api.spotify.test", "https://api.spotify.test:443/v1/me/tracks?limit=50&offset=50", true},
        {"https://api.spotify.test", "https://api.spotify.test/v1/me/tracks/?limit=50", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Sets the API's address to the case's own base before the walk is made, as a link to
        // another origin would be refused for that reason and hide what is tested here.
        home.setEnv("HALVANE_ENDPOINT_SPOTIFY_API", c.base);
        SpotifyPageWalk walk(QUrl(QString::fromLatin1(c.base) + QStringLiteral("/v1/me/tracks?limit=50")), 10);
        const std::optional<QUrl> next = walk.next(QJsonObject{{"next", QString::fromLatin1(c.link)}});
        EXPECT_EQ(next.has_value(), c.followed);
        // A page is read once, however its link is written.
        if (next) {
            EXPECT_FALSE(walk.next(QJsonObject{{"next", QString(next->toString() + QStringLiteral("#again"))}}));
        }
    }
}

// Checks two ways a playlist listing ends early, a page that fails and a link that leads
// elsewhere; both keep what was read until then.
TEST_F(SpotifyLibrarySyncTest, APlaylistPageThatFailsKeepsThePagesBeforeIt)
{
    makeSignedIn();
    FakeWebServer foreign;
    foreign.on(QStringLiteral("/v1/me/playlists"), FakeResponse::json(R"({"items":[]})"));
    server.on(QStringLiteral("/v1/me/playlists"), [&](const RecordedRequest& request) {
        // Empty on the first request, then 2, then 3; the replies link them in that order and the
        // third one fails.
        const QString page = request.query.queryItemValue(QStringLiteral("page"));
        if (page == u"3")
            return FakeResponse::json("{}", 500);
        const QString next = page.isEmpty() ? server.baseUrl() + QStringLiteral("/v1/me/playlists?page=2")
                                            : server.baseUrl() + QStringLiteral("/v1/me/playlists?page=3");
        QJsonObject playlist;
        playlist.insert(QStringLiteral("id"), QString(QStringLiteral("p") + page));
        playlist.insert(QStringLiteral("name"), QStringLiteral("n"));
        playlist.insert(QStringLiteral("collaborative"), true);
        QJsonObject reply;
        reply.insert(QStringLiteral("items"), QJsonArray{playlist});
        reply.insert(QStringLiteral("next"), next);
        return FakeResponse::json(json(reply));
    });
    // The liked-songs entry and one playlist from each of the first two pages; the failing third
    // page adds nothing and takes nothing away.
    EXPECT_EQ(finish(provider->fetchPlaylists()).size(), 3);

    // A next link to another origin is not followed.
    server.on(QStringLiteral("/v1/me/playlists"), FakeResponse::json(json(
        {{"items", QJsonArray{}}, {"next", QString(foreign.baseUrl() + QStringLiteral("/v1/me/playlists?offset=50"))}})));
    // Just the liked-songs entry, as the page itself lists no playlists.
    EXPECT_EQ(finish(provider->fetchPlaylists()).size(), 1);
    // A request sent by mistake would need the event loop to reach the other server, so it gets 20
    // ms to arrive before the record is checked.
    QTest::qWait(20);
    EXPECT_TRUE(foreign.requests().isEmpty());
}

TEST_F(SpotifyLibrarySyncTest, PlaylistTotalsOutOfRangeCountAsNone)
{
    makeSignedIn();
    struct Case {
        QJsonValue total;
        int trackCount;
    };
    // A total counts when it is a whole number from 0 to 2147483647, the largest 32-bit int. 3e9
    // does not fit, -4 is negative, 12.5 is not whole and "12" is a string, so these give 0 rather
    // than a wrapped or rounded count.
    const Case cases[] = {
        {3e9, 0}, {1e30, 0}, {-1e30, 0}, {-4, 0}, {12.5, 0}, {2147483647.0, 2147483647}, {0, 0}, {33, 33}, {"12", 0},
    };
    QJsonArray items;
    // The entries share one id, and the listing does not merge them, so each case keeps its place
    // in the result.
    for (const Case& c : cases)
        items.append(QJsonObject{{"id", "p"}, {"name", "n"}, {"collaborative", true}, {"tracks", QJsonObject{{"total", c.total}}}});
    server.on(QStringLiteral("/v1/me/playlists"), FakeResponse::json(json({{"items", items}})));
    const QList<NetEasePlaylistSummary> playlists = finish(provider->fetchPlaylists());
    // The liked-songs entry takes index 0, so case i is found at i + 1.
    ASSERT_EQ(playlists.size(), qsizetype(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].total.toVariant().toString().toStdString());
        EXPECT_EQ(playlists[qsizetype(i) + 1].trackCount, cases[i].trackCount);
    }
}

TEST_F(SpotifyLibrarySyncTest, OnlyWebCoverAddressesReachTheShelf)
{
    makeSignedIn();
    struct Case {
        QString url;
        bool kept;
    };
    // Covers are kept when they are http or https addresses with a host. The case with three
    // slashes after https has an empty host, and the relative path has neither scheme nor host.
    const Case cases[] = {
        {QStringLiteral("https://i.scdn.example/image/ab67"), true},
        {QStringLiteral("http://img.example/1.jpg"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("qrc:/images/cover.png"), false},
        {QStringLiteral("data:image/png;base64,AAAA"), false},
        {QStringLiteral("https:///no-host.jpg"), false},
        {QStringLiteral("/relative/cover.jpg"), false},
        {QStringLiteral("ftp://files.example/c.jpg"), false},
    };
    QJsonArray items;
    QJsonArray playlists;
    // Each address goes into both places where a cover is read from: the album of a track and the
    // images of a playlist.
    for (const Case& c : cases) {
        const QJsonArray images{QJsonObject{{"url", c.url}}};
        items.append(QJsonObject{{"track", QJsonObject{{"id", "t"}, {"name", "n"}, {"album", QJsonObject{{"images", images}}}}}});
        playlists.append(QJsonObject{{"id", "p"}, {"name", "n"}, {"collaborative", true}, {"images", images}});
    }
    server.on(QStringLiteral("/v1/me/tracks"), FakeResponse::json(json({{"items", items}})));
    server.on(QStringLiteral("/v1/me/playlists"), FakeResponse::json(json({{"items", playlists}})));
    const QList<LibraryTrack> tracks = fetch(std::nullopt);
    const QList<NetEasePlaylistSummary> lists = finish(provider->fetchPlaylists());
    ASSERT_EQ(tracks.size(), qsizetype(std::size(cases)));
    ASSERT_EQ(lists.size(), qsizetype(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url.toStdString());
        // A refused address clears the cover but leaves the entry in the list, so the positions
        // still match the cases.
        const std::optional<QString> expected = cases[i].kept ? std::optional<QString>(cases[i].url) : std::nullopt;
        EXPECT_EQ(tracks[qsizetype(i)].coverURL, expected);
        EXPECT_EQ(lists[qsizetype(i) + 1].coverURL, expected);
    }
}

TEST_F(SpotifyLibrarySyncTest, LikedSongsStopAfterTenPagesOnTheirOwnNextLinks)
{
    makeSignedIn();
    // 600 songs make twelve pages of 50. The walk stops after ten, so song 499 is the last one
    // read and two pages are never asked for.
    serveLikedSongs(600);
    QStringList progress;
    const QList<LibraryTrack> tracks = fetch(std::nullopt, &progress);

    ASSERT_EQ(tracks.size(), 500);
    // addTime here is the track's position in the whole read, not a time: it runs on from 0 to 499
    // and does not start again with each page.
    EXPECT_EQ(tracks.first().addTime, 0);
    EXPECT_EQ(tracks.last().addTime, 499);
    EXPECT_EQ(tracks.last().id, QStringLiteral("t499"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me/tracks")).size(), 10);
    EXPECT_EQ(progress.first(), QStringLiteral("正在同步 Spotify 曲库（第 1 页）..."));
    EXPECT_EQ(progress.last(), QStringLiteral("正在同步 Spotify 曲库（第 10 页）..."));
    // Reaching the page cap is a normal end and leaves no error behind.
    EXPECT_EQ(provider->lastError(), std::nullopt);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me/tracks")).last().headers.value("authorization"), "Bearer access-1");
}

TEST_F(SpotifyLibrarySyncTest, NextLinksToAnotherOriginAreNotFollowed)
{
    makeSignedIn();
    FakeWebServer foreign;
    foreign.on(QStringLiteral("/v1/me/tracks"), FakeResponse::json(R"({"items":[]})"));
    server.on(QStringLiteral("/v1/me/tracks"), [&](const RecordedRequest&) {
        return FakeResponse::json(json({{"items", QJsonArray{QJsonObject{{"track", trackObject(0)}}}},
                                        {"next", QString(foreign.baseUrl() + QStringLiteral("/v1/me/tracks?offset=50"))}}));
    });
    // The track on the page itself is kept; only the link is refused, and that counts as the end
    // of the list rather than as an error.
    EXPECT_EQ(fetch(std::nullopt).size(), 1);
    QTest::qWait(20);
    EXPECT_TRUE(foreign.requests().isEmpty());
    EXPECT_EQ(provider->lastError(), std::nullopt);
}

TEST_F(SpotifyLibrarySyncTest, APlaylistFallsBackFromItemsToTracksOnce)
{
    makeSignedIn();
    // The items address is asked first, and a 404 there sends the read on to the tracks address.
    server.on(QStringLiteral("/v1/playlists/p1/items"), FakeResponse::json("{}", 404));
    // The entry holds its track under item here, while the liked songs use track; both spellings
    // are read.
    server.on(QStringLiteral("/v1/playlists/p1/tracks"),
              FakeResponse::json(json({{"items", QJsonArray{QJsonObject{{"item", trackObject(1)}}}}})));
    QStringList progress;
    EXPECT_EQ(fetch(QStringLiteral("p1"), &progress).size(), 1);
    // The same text comes twice because the fallback starts again at page 1 and reports it anew.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("正在同步 Spotify 曲库（第 1 页）..."),
                                     QStringLiteral("正在同步 Spotify 曲库（第 1 页）...")}));
    EXPECT_EQ(provider->lastError(), std::nullopt);

    // A second 404 ends with the service's answer.
    server.on(QStringLiteral("/v1/playlists/p1/tracks"), FakeResponse::json("gone", 404));
    // The items address still answers 404 from above, so both attempts fail and the body of the
    // second one ends up in the message.
    EXPECT_TRUE(fetch(QStringLiteral("p1")).isEmpty());
    EXPECT_EQ(provider->lastError(), QStringLiteral("Spotify API 返回 HTTP 404：gone"));
}

TEST_F(SpotifyLibrarySyncTest, APlaylistIdStaysOneEncodedPathSegment)
{
    makeSignedIn();
    // The id holds characters that would split the path, start a query and start a fragment. Left
    // as they are, they would make the request go to another address, so each must arrive
    // percent-encoded.
    fetch(QStringLiteral("a/b?c#d"));
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().first().rawPath, QStringLiteral("/v1/playlists/a%2Fb%3Fc%23d/items"));

    const int before = server.requests().size();
    // Two dots as a path segment mean the parent folder, so this id is refused before a request is
    // sent.
    EXPECT_TRUE(fetch(QStringLiteral("..")).isEmpty());
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(SpotifyLibrarySyncTest, AnErrorMidwayKeepsTheTracksReadSoFar)
{
    makeSignedIn();
    int calls = 0;
    server.on(QStringLiteral("/v1/me/tracks"), [&](const RecordedRequest&) {
        // The third request fails after two full pages of 50, so 100 tracks are expected together
        // with the error.
        if (++calls == 3)
            return FakeResponse::json("slow down", 429);
        QJsonArray items;
        for (int i = 0; i < 50; ++i)
            items.append(QJsonObject{{"track", trackObject(i)}});
        // The changing p value makes each link a new address. Without it the second link would
        // name a page already read, and the walk would end before the failing request.
        const QString next = server.baseUrl() + QStringLiteral("/v1/me/tracks?p=%1").arg(calls + 1);
        return FakeResponse::json(json({{"items", items}, {"next", next}}));
    });
    EXPECT_EQ(fetch(std::nullopt).size(), 100);
    EXPECT_EQ(provider->lastError(), QStringLiteral("Spotify API 返回 HTTP 429：slow down"));
}

TEST_F(SpotifyLibrarySyncTest, WithoutALoginReadsAreEmpty)
{
    makeProvider();
    EXPECT_TRUE(finish(provider->fetchPlaylists()).isEmpty());
    EXPECT_TRUE(fetch(std::nullopt).isEmpty());
    EXPECT_EQ(provider->lastError(), QStringLiteral("Spotify 登录已过期，请重新授权"));
    // Both reads stop at the missing login, before a request goes out; the message checked above
    // is set by the track read.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(SpotifyLibraryParserTest, TracksFallBackWhereFieldsAreMissing)
{
    // Neither artist has a name, and album and duration are missing. The artist becomes a
    // placeholder text, the track's own id and title stand in for the album's, and the duration
    // falls back to 210 seconds.
    const QJsonObject bare{{"id", "t"}, {"name", "Title"}, {"artists", QJsonArray{QJsonObject{}, QJsonObject{{"x", 1}}}}};
    const std::optional<LibraryTrack> track = SpotifyLibraryParser::track(bare, 7);
    ASSERT_TRUE(track.has_value());
    EXPECT_EQ(track->artist, QStringLiteral("未知歌手"));
    EXPECT_EQ(track->albumId, QStringLiteral("t"));
    EXPECT_EQ(track->albumName, QStringLiteral("Title"));
    EXPECT_EQ(track->duration, 210);
    EXPECT_EQ(track->coverURL, std::nullopt);
    EXPECT_EQ(track->addTime, 7);

    const QJsonObject full{{"id", "t"}, {"name", "Title"}, {"duration_ms", 1500},
                           {"artists", QJsonArray{QJsonObject{{"name", "A"}}, QJsonObject{{"name", "B"}}}},
                           {"album", QJsonObject{{"id", "al"}, {"name", "Al"}, {"images", QJsonArray{QJsonObject{{"url", "https://i.example/u"}}}}}}};
    const std::optional<LibraryTrack> complete = SpotifyLibraryParser::track(full, 0);
    ASSERT_TRUE(complete.has_value());
    EXPECT_EQ(complete->artist, QStringLiteral("A / B"));
    EXPECT_EQ(complete->albumId, QStringLiteral("al"));
    // Milliseconds become seconds without rounding, so 1500 gives 1.5.
    EXPECT_EQ(complete->duration, 1.5);
    EXPECT_EQ(complete->coverURL, QStringLiteral("https://i.example/u"));

    // A track needs both an id and a name, and the id must be a string: the first object has no
    // name, the second has a number as its id.
    EXPECT_FALSE(SpotifyLibraryParser::track(QJsonObject{{"id", "t"}}, 0).has_value());
    EXPECT_FALSE(SpotifyLibraryParser::track(QJsonObject{{"id", 5}, {"name", "n"}}, 0).has_value());
}

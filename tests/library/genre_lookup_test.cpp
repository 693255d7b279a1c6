/*
 * Checks the genre lookup first as separate steps, then as a run driven by the library store.
 * Candidates are picked from the tracks, a search address is built for each, and the reply is
 * turned into a shelf or into nothing. In the store tests a fake web server answers the searches
 * and a fake scheduler holds the pause between them, so time moves only when a test advances it.
 * Tracks, once changed, are announced by tracksChanged and written to the cache file.
 */
#include "library/genre_lookup.h"

#include "library/library_cache_file.h"
#include "library/record_library_store.h"
#include "support/fake_store_services.h"
#include "support/fake_web_server.h"
#include "support/temp_home.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// The album id is left unset, so the album key is built from name and artist, as in Album
// 3::Artist 3. The default shelf is pop because only pop tracks become candidates.
LibraryTrack albumTrack(int album, GenreShelf genre = GenreShelf::pop, int number = 0)
{
    LibraryTrack t;
    t.id = QStringLiteral("%1-%2").arg(album).arg(number);
    t.title = QStringLiteral("Song");
    t.artist = QStringLiteral("Artist %1").arg(album);
    t.albumName = QStringLiteral("Album %1").arg(album);
    t.genre = genre;
    return t;
}

// The genre goes into the JSON text as it is, so it must not contain quotes or backslashes.
QByteArray genreReply(const QString& genre)
{
    return QStringLiteral(R"({"resultCount":1,"results":[{"primaryGenreName":"%1"}]})").arg(genre).toUtf8();
}

} // namespace

TEST(GenreLookup, CandidatesAreTheFirstPopTrackOfEachAlbum)
{
    // Album 1 has no pop track and drops out. Album 2 stays although its first track is rock,
    // because a later one is pop. The last track repeats the key of album 3 and adds nothing.
    QList<LibraryTrack> tracks = {albumTrack(1, GenreShelf::rock), albumTrack(2, GenreShelf::rock, 0),
                                  albumTrack(2, GenreShelf::pop, 1), albumTrack(3), albumTrack(2, GenreShelf::pop, 2),
                                  albumTrack(3, GenreShelf::pop, 1)};
    tracks[2].artist = QStringLiteral("Guest");   // its own album key; first pop track of that key
    const QList<GenreLookupCandidate> found = GenreLookup::candidates(tracks);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(0), (GenreLookupCandidate{"Album 2::Guest", "Guest", "Album 2"}));
    EXPECT_EQ(found.at(1).albumKey, QStringLiteral("Album 3::Artist 3"));
    EXPECT_EQ(found.at(2).albumKey, QStringLiteral("Album 2::Artist 2"));

    QList<LibraryTrack> many;
    // Albums 0 to 299 are all candidates; the last one kept is number 119, so the cap is 120 and
    // it keeps the front of the list.
    for (int i = 0; i < 300; ++i)
        many.append(albumTrack(i));
    const QList<GenreLookupCandidate> capped = GenreLookup::candidates(many);
    ASSERT_EQ(capped.size(), GenreLookup::kMaxCandidates);
    EXPECT_EQ(capped.last().albumName, QStringLiteral("Album 119"));
    EXPECT_TRUE(GenreLookup::candidates({albumTrack(1, GenreShelf::rock)}).isEmpty());
}

TEST(GenreLookup, TermIsOneQueryValue)
{
    test::TempHome home;
    home.setEnv("HALVANE_ENDPOINT_ITUNES", "https://search.example");
    // Characters that have a meaning in a query (&, =, + and #) must be encoded, or the term would
    // be split or cut. Only the joined text is trimmed: the space after the artist and the joining
    // space both stay, which gives the two spaces expected below.
    const QUrl url = GenreLookup::searchUrl(QStringLiteral(" A&B=C+D "), QString::fromUtf8("新专辑 #1 "));
    EXPECT_EQ(url.host(), QStringLiteral("search.example"));
    EXPECT_EQ(url.path(), QStringLiteral("/search"));
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const QList<std::pair<QString, QString>> expected = {{"term", QString::fromUtf8("A&B=C+D  新专辑 #1")},
                                                         {"entity", "album"},
                                                         {"limit", "1"}};
    EXPECT_EQ(items, expected);
    // Nothing is left after trimming, so there is no address to ask.
    EXPECT_TRUE(GenreLookup::searchUrl(QStringLiteral(" "), QStringLiteral("\n")).isEmpty());
}

TEST(GenreLookup, ShelfFromReply)
{
    const QString artist = QStringLiteral("Band");
    EXPECT_EQ(GenreLookup::shelfFromReply(genreReply("Alternative Rock"), artist), GenreShelf::rock);
    // The artist's name counts too: the same Pop reply gives city pop for a name in kana and
    // nothing for a Latin one.
    EXPECT_EQ(GenreLookup::shelfFromReply(genreReply("Pop"), QString::fromUtf8("ヨルシカ")), GenreShelf::cityPop);
    // Candidates are on the pop shelf already, so a plain Pop reply brings no change and reads as
    // no result.
    EXPECT_EQ(GenreLookup::shelfFromReply(genreReply("Pop"), artist), std::nullopt);
    // Each body breaks at another depth: no JSON, a wrong root, an empty or wrongly typed results
    // member, a wrong entry, and a genre that is no text or is absent. All must end as no result.
    for (const char* body : {"", "not json", "[]", R"({"results":[]})", R"({"results":{}})", R"({"results":["Rock"]})",
                             R"({"results":[{"primaryGenreName":7}]})", R"({"results":[{}]})"})
        EXPECT_EQ(GenreLookup::shelfFromReply(body, artist), std::nullopt) << body;
}

namespace {

class GenreEnrichmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.setEnv("HALVANE_ENDPOINT_ITUNES", server.baseUrl().toUtf8());
        // Written before a test makes its store, so that the store finds this backend chosen when
        // it is built.
        services.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, rawValue(LibraryBackend::netease));
        // The replies are looked up when a request arrives, so a test can fill them after SetUp. A
        // term that is not listed is answered with Pop, which leaves its album where it is.
        server.on(QStringLiteral("/search"), [this](const test::RecordedRequest& request) {
            const QString term = request.query.queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded);
            return test::FakeResponse::json(genreReply(replies.value(term, QStringLiteral("Pop"))));
        });
    }

    // Waits until `count` requests were answered and the lookup pauses.
    void awaitPause(int count)
    {
        // The request count alone is not enough, as a request is recorded before its reply has
        // been handled. The one pending timer shows that the lookup took the reply and started its
        // pause.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return server.requests().size() == count && services.scheduler.pendingCount() == 1;
        }, 5000)) << "requests: " << server.requests().size();
    }

    void finishPause()
    {
        // Ends the pause at once, without real waiting; the lookup then sends its next request or
        // finishes.
        services.scheduler.advance(GenreLookup::kPauseAfterRequestMs);
    }

    GenreShelf genreOfAlbum(const RecordLibraryStore& store, int album) const
    {
        for (const LibraryTrack& t : store.tracks()) {
            if (t.albumName == QStringLiteral("Album %1").arg(album))
                return t.genre;
        }
        // No track has the album. The tests expect other shelves, so a lost track cannot pass for
        // a right one.
        return GenreShelf::all;
    }

    test::TempHome home;
    test::FakeWebServer server;
    test::FakeStoreServices services;
    QHash<QString, QString> replies;   // term -> primary genre name
};

} // namespace

TEST_F(GenreEnrichmentTest, PacesRequestsAndAppliesInBatches)
{
    // The folk album is no candidate, which leaves 13 albums to ask for: one batch of 12 and one
    // over.
    QList<LibraryTrack> tracks = {albumTrack(100, GenreShelf::folk)};
    for (int i = 0; i < 13; ++i)
        tracks.append(albumTrack(i));
    replies.insert(QStringLiteral("Artist 3 Album 3"), QStringLiteral("Hard Rock"));
    replies.insert(QStringLiteral("Artist 12 Album 12"), QStringLiteral("Electronic"));
    const auto store = services.makeStore();
    store->setTracks(tracks);
    // The spy starts after setTracks, so it counts only the changes made by the enrichment.
    QSignalSpy tracksChanged(store.get(), &RecordLibraryStore::tracksChanged);

    store->startGenreEnrichment();
    // Starting the enrichment also hands the full track list to the lyrics service, once.
    ASSERT_EQ(services.lyrics.calls.size(), 1);
    EXPECT_EQ(services.lyrics.calls.at(0), tracks);

    awaitPause(1);
    // Stops one millisecond short of the pause. The short real wait lets a request sent too early
    // reach the server and be counted.
    services.scheduler.advance(GenreLookup::kPauseAfterRequestMs - 1);
    QTest::qWait(20);
    EXPECT_EQ(server.requests().size(), 1);   // one request at a time, after the pause
    services.scheduler.advance(1);

    // Request 2 is already on its way here. Each round ends one pause and so sends the next
    // request; the last round sends the twelfth.
    for (int sent = 2; sent <= 11; ++sent) {
        awaitPause(sent);
        finishPause();
    }
    awaitPause(12);
    EXPECT_EQ(tracksChanged.count(), 1);   // the first batch, in one change
    EXPECT_EQ(genreOfAlbum(*store, 3), GenreShelf::rock);
    // Album 12 is the thirteenth candidate and has not been asked for yet.
    EXPECT_EQ(genreOfAlbum(*store, 12), GenreShelf::pop);
    // The batch is also on disk by now, so a run that ends early keeps what it has applied.
    EXPECT_EQ(LibraryCacheFile::read(store->cacheFileURL())->tracks, store->tracks());

    finishPause();
    awaitPause(13);
    // The thirteenth result is in but held back until the run ends with the pause that follows.
    EXPECT_EQ(tracksChanged.count(), 1);
    finishPause();
    EXPECT_EQ(tracksChanged.count(), 2);   // the rest at the end
    EXPECT_EQ(genreOfAlbum(*store, 12), GenreShelf::electronic);
    EXPECT_EQ(genreOfAlbum(*store, 100), GenreShelf::folk);
    // Album 100 is on the folk shelf, so no request may have named it.
    for (const auto& request : server.requests())
        EXPECT_NE(request.query.queryItemValue(QStringLiteral("term")), QStringLiteral("Artist 100 Album 100"));
    EXPECT_EQ(services.scheduler.pendingCount(), 0);
}

TEST_F(GenreEnrichmentTest, ResultsArrivingAfterABackendSwitchAreDropped)
{
    replies.insert(QStringLiteral("Artist 1 Album 1"), QStringLiteral("Jazz"));
    replies.insert(QStringLiteral("Artist 2 Album 2"), QStringLiteral("Jazz"));
    const auto store = services.makeStore();
    store->setTracks({albumTrack(1), albumTrack(2)});
    store->startGenreEnrichment();
    awaitPause(1);

    // The switch comes while the first result is still waiting for its batch and the pause is
    // running.
    store->setBackend(LibraryBackend::spotify);
    finishPause();
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 1);
    // The track is still listed, or this would be the all shelf; the Jazz result never reached it.
    EXPECT_EQ(genreOfAlbum(*store, 1), GenreShelf::pop);
    EXPECT_EQ(services.scheduler.pendingCount(), 0);
}

TEST_F(GenreEnrichmentTest, ANewStartReplacesTheRunningLookup)
{
    replies.insert(QStringLiteral("Artist 1 Album 1"), QStringLiteral("Jazz"));
    const auto store = services.makeStore();
    store->setTracks({albumTrack(1), albumTrack(2)});
    store->startGenreEnrichment();
    awaitPause(1);
    store->startGenreEnrichment();
    // The old run's timer is not cancelled by the new start, so two are pending. That is why
    // awaitPause, which wants exactly one, cannot be used here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.scheduler.pendingCount() == 2; }, 5000));

    finishPause();   // the old run stops; the new one asks for album 2
    awaitPause(3);
    finishPause();
    // One request came from the old run and two from the new one, which asked for album 1 again
    // because the old result had not been applied.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(genreOfAlbum(*store, 1), GenreShelf::jazzSoul);
}

TEST_F(GenreEnrichmentTest, UnreachablePeerOnlyMeansNoResult)
{
    // Requests go to a local port instead of the fake server, so that they fail.
    home.setEnv("HALVANE_ENDPOINT_ITUNES", "http://127.0.0.1:9");
    const auto store = services.makeStore();
    store->setTracks({albumTrack(1), albumTrack(2)});
    QSignalSpy tracksChanged(store.get(), &RecordLibraryStore::tracksChanged);
    store->startGenreEnrichment();
    // One round for each album: a failed request is followed by the same pause and does not end
    // the run. The fake server sees nothing, so the wait looks at the timer alone.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return services.scheduler.pendingCount() == 1; }, 5000));
        finishPause();
    }
    EXPECT_EQ(tracksChanged.count(), 0);
    EXPECT_EQ(services.scheduler.pendingCount(), 0);
}

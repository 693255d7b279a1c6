// The lookup chain, fetchLyrics and the cache file, against a fake web peer
// on 127.0.0.1 and virtual time.
#include "lyrics_test_peer.h"

#include "media/lyrics_cache_file.h"

#include <QFile>
#include <QUrlQuery>

using namespace halvane;
using namespace halvane::test;

namespace {

// The fixture for the lookup tests. The peer, the scheduler and the cache path come from the base;
// this class adds default replies, one fetcher and a collector for its answers.
class LyricsFetcherTest : public LyricsFetcherTestBase {
protected:
    // LRCLIB knows nothing, unless a test says otherwise.
    LyricsFetcherTest()
    {
        // With these defaults each step of the chain comes back without lyrics. A test replaces
        // just the routes it is about, and a track whose routes are left alone ends as a miss.
        web.on(QStringLiteral("/api/get"), FakeResponse{404, R"({"code":404,"name":"TrackNotFound"})"});
        web.on(QStringLiteral("/api/search"), FakeResponse::json("[]"));
        web.on(QStringLiteral("/api/search/get"), FakeResponse::json(netEaseSearchReply({})));
        web.on(QStringLiteral("/api/song/lyric"), FakeResponse::json(R"({"nolyric":true})"));
    }

    // Built by the member initialiser, after the base is ready but before the constructor body
    // sets the routes. Tests that need a prepared cache file reset it and create a new one.
    std::unique_ptr<LyricsFetcher> fetcher = newFetcher();
    Answers answers;
};

// These two give the key song::band, which the tests use to look into the fetcher's tables.
const QString kSong = QStringLiteral("Song");
const QString kBand = QStringLiteral("Band");

} // namespace

TEST_F(LyricsFetcherTest, ChainRunsInOrderAndEndsAtTheFirstUsableLyrics)
{
    // 1. The track's own NetEase id: an instrumental marker in 5 lines.
    web.on(QStringLiteral("/api/song/lyric"), [](const RecordedRequest& request) {
        // The route is asked twice in this test, first for the track's own id 42 and at the end
        // for id 7, found by the search. The reply therefore has to depend on the id.
        const QString id = request.query.queryItemValue(QStringLiteral("id"));
        if (id == u"42")
            return FakeResponse::json(netEaseLyricReply(QStringLiteral("[00:01.00]Song\n[00:02.00]Pure Music\n"
                                                                       "[00:03.00]a\n[00:04.00]b\n[00:05.00]c")));
        if (id == u"7")
            return FakeResponse::json(netEaseLyricReply(lrcText(12, 15, QStringLiteral("seven"))));
        // Another id, such as 8 from the search below, gets no lyrics, so picking the wrong song
        // could not produce the expected lines.
        return FakeResponse::json("{}");
    });
    // 2. LRCLIB exact: a record with too few lines.
    web.on(QStringLiteral("/api/get"), FakeResponse::json(json(lrcLibRecord(kSong, kBand, 200, lrcText(3)))));
    // 3. LRCLIB search: every record fails one rule.
    web.on(QStringLiteral("/api/search"), FakeResponse::json(json(QJsonArray{
        lrcLibRecord(QStringLiteral("Song (Live)"), kBand, 200, lrcText(12)),       // variant word
        lrcLibRecord(kSong, QStringLiteral("Other"), 200, lrcText(12)),             // artist
        lrcLibRecord(kSong, kBand, 206, lrcText(12)),                                // duration
        lrcLibRecord(kSong, kBand, 200, QString()),                                  // no synced lyrics
        lrcLibRecord(kSong, kBand, 200, lrcText(12, 30)),                            // ends too late
    })));
    // 4. NetEase search: the second song is the first accepted one.
    web.on(QStringLiteral("/api/search/get"), FakeResponse::json(netEaseSearchReply(QJsonArray{
        netEaseSong(6, QStringLiteral("Another"), {kBand}, 200000),
        netEaseSong(7, kSong, {QStringLiteral("Guest"), kBand}, 203000),
        netEaseSong(8, kSong, {kBand}, 200000),
    })));

    // Durations are in seconds here and in milliseconds in NetEase songs. Song 7 has 203000 ms, 3
    // s off the track's 200 s, and is accepted; the LRCLIB record 6 s off is not. Song 7 also has
    // Band as its second artist, so one matching artist is enough. Song 8 fits more closely but
    // comes later and is not asked for.
    fetcher->fetchLyrics(trackInfo(kSong, kBand, 200, QStringLiteral("42")), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(paths(), (QStringList{"/api/song/lyric?id=42", "/api/get", "/api/search", "/api/search/get",
                                    "/api/song/lyric?id=7"}));
    ASSERT_EQ(answers.received[0].size(), 12);
    EXPECT_EQ(answers.received[0][0].text, QStringLiteral("seven 1"));
    // By the time the answer arrives, the lyrics are stored under the track's key and the key is
    // no longer in flight.
    EXPECT_EQ(fetcher->cachedLyrics(QStringLiteral("song::band")), answers.received[0]);
    EXPECT_FALSE(fetcher->isInFlight(QStringLiteral("song::band")));
}

TEST_F(LyricsFetcherTest, UsableLyricsOfTheTrackIdEndTheChain)
{
    // Seven lines are enough, so neither LRCLIB nor the NetEase search is asked.
    web.on(QStringLiteral("/api/song/lyric"), FakeResponse::json(netEaseLyricReply(lrcText(7))));
    fetcher->fetchLyrics(trackInfo(kSong, kBand, 200, QStringLiteral("42")), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(paths(), QStringList{"/api/song/lyric?id=42"});
    EXPECT_EQ(answers.received[0].size(), 7);

    const RecordedRequest& request = web.requests().at(0);
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("lv")), QStringLiteral("1"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("tv")), QStringLiteral("-1"));
    EXPECT_EQ(request.headers.value("referer"), (web.baseUrl() + u'/').toUtf8());
    // NetEase requests carry a browser's user agent, while LRCLIB requests name the application,
    // as the exact lookup test checks.
    EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)"));
}

TEST_F(LyricsFetcherTest, AnIdThatIsNotAllDigitsIsNeverSent)
{
    // Pasted into the query, this id would add a second tv parameter. It is not cut down to 42
    // either: the whole step is skipped and the chain starts at LRCLIB.
    fetcher->fetchLyrics(trackInfo(kSong, kBand, 200, QStringLiteral("42&tv=0")), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(paths(), (QStringList{"/api/get", "/api/search", "/api/search/get"}));
    EXPECT_TRUE(answers.received[0].isEmpty());
}

TEST_F(LyricsFetcherTest, ExactLookupSendsTheTrackAndIsTakenWhenUsable)
{
    web.on(QStringLiteral("/api/get"),
           FakeResponse::json(json(lrcLibRecord(QStringLiteral("Unrelated"), QStringLiteral("Nobody"), 999, lrcText(5)))));
    // The title is full of characters that have a meaning in a query. The exact lookup sends it
    // whole, with the "(Live)" that the NetEase search leaves out.
    const QString title = QStringLiteral("Song & Dance=1+1 #2 100% (Live)");
    fetcher->fetchLyrics(trackInfo(title, QStringLiteral("A/B"), 200.9), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(paths(), QStringList{"/api/get"});
    EXPECT_EQ(answers.received[0].size(), 5);   // the record's own title, artist and duration are not judged

    const RecordedRequest& request = web.requests().at(0);
    EXPECT_EQ(request.method, QByteArray("GET"));
    // An unescaped & in the title would split it and raise this count above four.
    EXPECT_EQ(request.query.queryItems().size(), 4);
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("track_name"), QUrl::FullyDecoded), title);
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("artist_name"), QUrl::FullyDecoded), QStringLiteral("A/B"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("album_name"), QUrl::FullyDecoded), QStringLiteral("Album"));
    // The duration is cut to whole seconds, not rounded: 200.9 is sent as 200.
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("duration")), QStringLiteral("200"));
    EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Halvane/0.6.6 (Linux)"));
}

TEST_F(LyricsFetcherTest, ExactLookupNeedsStatus200)
{
    // 203 is a success status and the body holds usable lyrics, yet the step fails because it is
    // not exactly 200. The bodies have five and six lines, so the size of the answer tells which
    // step supplied it.
    web.on(QStringLiteral("/api/get"), FakeResponse::json(json(lrcLibRecord(kSong, kBand, 200, lrcText(5))), 203));
    web.on(QStringLiteral("/api/search"), FakeResponse::json(json(QJsonArray{lrcLibRecord(kSong, kBand, 200, lrcText(6))}), 500));
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    // The search's status is not looked at: its body counts.
    EXPECT_EQ(paths(), (QStringList{"/api/get", "/api/search"}));
    EXPECT_EQ(answers.received[0].size(), 6);

    const RecordedRequest& search = web.requests().at(1);
    EXPECT_EQ(search.query.queryItemValue(QStringLiteral("track_name"), QUrl::FullyDecoded), kSong);
    EXPECT_EQ(search.query.queryItemValue(QStringLiteral("artist_name"), QUrl::FullyDecoded), kBand);
}

TEST_F(LyricsFetcherTest, NetEaseSearchPostsAFullyEncodedForm)
{
    const QString title = QStringLiteral("後來 & a=b+c #d %e (Live)");
    fetcher->fetchLyrics(trackInfo(title, QStringLiteral("劉若英")), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    const QList<RecordedRequest> searches = web.requestsTo(QStringLiteral("/api/search/get"));
    ASSERT_EQ(searches.size(), 1);
    const RecordedRequest& search = searches.at(0);
    EXPECT_EQ(search.method, QByteArray("POST"));
    EXPECT_EQ(search.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(search.headers.value("referer"), (web.baseUrl() + u'/').toUtf8());
    // Parsing the body as a query splits it at each raw &. Three items mean that the & inside the
    // title was escaped.
    const QUrlQuery form(QString::fromUtf8(search.body));
    EXPECT_EQ(form.queryItems().size(), 3);
    // The search text is the title without its bracketed part, a space and the artist. QUrlQuery
    // does not read + as a space, so this match also rules out spaces sent as +.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded), QStringLiteral("後來 & a=b+c #d %e 劉若英"));
    EXPECT_TRUE(search.body.endsWith("&type=1&limit=6"));
}

TEST_F(LyricsFetcherTest, TheFirstAcceptedSongDecidesEvenWhenItsLyricsAreUnusable)
{
    web.on(QStringLiteral("/api/search/get"), FakeResponse::json(netEaseSearchReply(QJsonArray{
        netEaseSong(7, kSong, {kBand}, 200000),
        netEaseSong(8, kSong, {kBand}, 200000),
    })));
    web.on(QStringLiteral("/api/song/lyric"), [](const RecordedRequest& request) {
        // Three lines are too few to be usable and ten would do. Song 8 could therefore have
        // supplied lyrics, but the chain stops at song 7 without trying it.
        const bool seven = request.query.queryItemValue(QStringLiteral("id")) == u"7";
        return FakeResponse::json(netEaseLyricReply(lrcText(seven ? 3 : 10)));
    });
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(paths(), (QStringList{"/api/get", "/api/search", "/api/search/get", "/api/song/lyric?id=7"}));
    EXPECT_TRUE(answers.received[0].isEmpty());
    // A chain that ends empty is a miss, stamped with the current time.
    EXPECT_EQ(fetcher->missTime(QStringLiteral("song::band")), nowSeconds());
    // A miss has its own table and leaves no empty list among the lyrics.
    EXPECT_FALSE(fetcher->cachedLyrics(QStringLiteral("song::band")).has_value());
}

TEST_F(LyricsFetcherTest, OnlyOneRequestIsUnderWayAtATime)
{
    // The first step gets no reply, so a second request could appear only if steps ran side by
    // side.
    web.on(QStringLiteral("/api/get"), FakeResponse::silence());
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    ASSERT_TRUE(web.waitForRequests(1));
    // Waits in real time to give such a request a chance to show up. Virtual time stands still
    // meanwhile, so the step's deadline cannot end it.
    settle(300);
    EXPECT_EQ(paths(), QStringList{"/api/get"});
    EXPECT_TRUE(answers.received.isEmpty());
    EXPECT_TRUE(fetcher->isInFlight(QStringLiteral("song::band")));
}

TEST_F(LyricsFetcherTest, ATricklingPeerHoldsAStepOnlyUntilItsDeadline)
{
    // A byte every 20 ms keeps the transfer alive; the step's deadline on
    // virtual time ends it and the chain goes on.
    web.on(QStringLiteral("/api/get"), FakeResponse::trickle(20));
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    // Bytes have to be arriving before the clock moves; otherwise the test would show a timeout of
    // a silent peer, not of a slow one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return web.endlessBytesSent() >= 3; }, 5000));
    // One millisecond short of the deadline the chain must still be in its first step. Together
    // with the single millisecond below, this pins the deadline exactly.
    scheduler.advance(LyricsWebApi::kLrcLibTimeoutMs - 1);
    settle();
    EXPECT_EQ(paths(), QStringList{"/api/get"});

    scheduler.advance(1);
    ASSERT_TRUE(answers.waitFor(1));
    // A step that runs out of time counts as one without lyrics: the two searches follow and the
    // chain ends empty.
    EXPECT_EQ(paths(), (QStringList{"/api/get", "/api/search", "/api/search/get"}));
    EXPECT_TRUE(answers.received[0].isEmpty());
}

TEST_F(LyricsFetcherTest, AnEmptyKeyIsAnsweredEmptyWithoutRequestOrRecord)
{
    // The title consists of a bracketed part alone, so nothing is left of it for a key. Without a
    // key there is nothing to look up or to store a result under.
    fetcher->fetchLyrics(trackInfo(QStringLiteral("(Intro)"), kBand), answers.completion());
    EXPECT_TRUE(answers.received.isEmpty());   // never inside the call
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_TRUE(answers.received[0].isEmpty());
    // Leaves time for a request sent by mistake to reach the peer before the checks below.
    settle(50);
    EXPECT_TRUE(web.requests().isEmpty());
    EXPECT_FALSE(fetcher->missTime(QString()).has_value());
    EXPECT_FALSE(fetcher->isSavePending());
}

TEST_F(LyricsFetcherTest, CachedLyricsAreAnsweredLaterWithoutRequest)
{
    web.on(QStringLiteral("/api/get"), FakeResponse::json(json(lrcLibRecord(kSong, kBand, 200, lrcText(5)))));
    // The bracketed part does not enter the key, so this is stored as song::band.
    fetcher->fetchLyrics(trackInfo(QStringLiteral("Song (Live)"), kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    ASSERT_EQ(web.requests().size(), 1);

    // Another spelling of the same key.
    fetcher->fetchLyrics(trackInfo(QStringLiteral("SONG!"), QStringLiteral("band")), answers.completion());
    // A cache hit is also delivered through the event loop. A caller may therefore rely on the
    // completion running after fetchLyrics has returned, hit or not.
    EXPECT_EQ(answers.received.size(), 1);   // not inside the call
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_EQ(answers.received[1], answers.received[0]);
    EXPECT_EQ(web.requests().size(), 1);
}

TEST_F(LyricsFetcherTest, TwoQuickCallsRunOneChainAndGetTwoAnswers)
{
    web.on(QStringLiteral("/api/get"), FakeResponse::json(json(lrcLibRecord(kSong, kBand, 200, lrcText(5)))));
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    // The key is already in flight, so this call joins the running chain as a waiter instead of
    // starting another.
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(2));
    // Two answers have arrived; the wait is there to catch a third one or a late second chain.
    settle(50);
    EXPECT_EQ(answers.received.size(), 2);
    EXPECT_EQ(answers.received[0].size(), 5);
    EXPECT_EQ(answers.received[1], answers.received[0]);
    EXPECT_EQ(paths(), QStringList{"/api/get"});
}

TEST_F(LyricsFetcherTest, WaitersOfAMissAreAnsweredEmpty)
{
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_TRUE(answers.received[0].isEmpty());
    EXPECT_TRUE(answers.received[1].isEmpty());
    EXPECT_EQ(paths().size(), 3);   // one chain: exact, search, NetEase search

    // A recorded miss does not stop fetchLyrics: the chain runs again.
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(3));
    // Three requests for each of the two chains. A caller that wants to respect a recorded miss
    // has to ask missTime itself.
    EXPECT_EQ(paths().size(), 6);
}

TEST_F(LyricsFetcherTest, CallsFromAnotherThreadAreAnsweredOnTheGuiThread)
{
    web.on(QStringLiteral("/api/get"), FakeResponse::json(json(lrcLibRecord(kSong, kBand, 200, lrcText(5)))));
    QThread* answeredOn = nullptr;
    // The worker runs the lambda and ends, with no event loop of its own, so an answer could not
    // be delivered there later.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // The completion changes the test's variables without a lock. That is sound only because
        // it runs on the thread that reads them, which is what the test checks.
        fetcher->fetchLyrics(trackInfo(kSong, kBand), [&](QList<LyricLine> lines) {
            answeredOn = QThread::currentThread();
            answers.received.append(lines);
        });
    }));
    worker->start();
    // Blocks the GUI thread until the worker is done. fetchLyrics must therefore return without
    // waiting for that thread, or the two would wait for each other for good.
    worker->wait();
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_EQ(answers.received[0].size(), 5);
}

TEST_F(LyricsFetcherTest, LookupChainLeavesTheTablesAlone)
{
    web.on(QStringLiteral("/api/song/lyric"), FakeResponse::json(netEaseLyricReply(lrcText(5))));
    QList<QList<LyricLine>> results;
    // Calls the chain directly, without fetchLyrics around it. The lines are handed to the
    // callback, but nothing is stored and no save is scheduled: that bookkeeping belongs to
    // fetchLyrics.
    fetcher->lookupChain(kSong, kBand, QStringLiteral("Album"), 200, QStringLiteral("9"),
                         [&](QList<LyricLine> lines) { results.append(lines); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, 5000));
    EXPECT_EQ(results[0].size(), 5);
    EXPECT_FALSE(fetcher->cachedLyrics(QStringLiteral("song::band")).has_value());
    EXPECT_FALSE(fetcher->isSavePending());
}

TEST_F(LyricsFetcherTest, SavesAreDebouncedByOneAndAHalfSeconds)
{
    web.on(QStringLiteral("/api/get"), [](const RecordedRequest& request) {
        // The reply is built from the requested title, so the three songs get texts that can be
        // told apart in the saved file.
        const QString title = request.query.queryItemValue(QStringLiteral("track_name"), QUrl::FullyDecoded);
        return FakeResponse::json(json(lrcLibRecord(title, kBand, 200, lrcText(5, 10, title))));
    });
    const QStringList titles{"One", "Two", "Three"};
    // The results come at 0, 1000 and 2000 ms of virtual time, and each one restarts the 1500 ms
    // wait. The save is due at 3500 ms; without the restart it would already have run at 1500 ms,
    // before the third result.
    for (int i = 0; i < titles.size(); ++i) {
        if (i > 0)
            scheduler.advance(1000);
        fetcher->fetchLyrics(trackInfo(titles[i], kBand), answers.completion());
        // The answer has to be in before the clock moves again, or the wait would restart at a
        // different time.
        ASSERT_TRUE(answers.waitFor(i + 1));
    }
    EXPECT_TRUE(fetcher->isSavePending());
    scheduler.advance(1499);
    // Called before the count is read so that a save already under way would be included in it.
    fetcher->waitForSaves();
    EXPECT_EQ(fetcher->savesWritten(), 0);
    EXPECT_FALSE(QFile::exists(cachePath()));
    scheduler.advance(1);
    fetcher->waitForSaves();
    // One write covers all three results.
    EXPECT_EQ(fetcher->savesWritten(), 1);
    EXPECT_FALSE(fetcher->isSavePending());

    const auto payload = LyricsCacheFile::read(cachePath());
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->lyrics.size(), 3);
    EXPECT_EQ(payload->lyrics.value(QStringLiteral("three::band")).at(0).text, QStringLiteral("Three 1"));
    // A minute without new results must not cause another save.
    scheduler.advance(60'000);
    fetcher->waitForSaves();
    EXPECT_EQ(fetcher->savesWritten(), 1);
}

TEST_F(LyricsFetcherTest, TheCacheFileCarriesResultsIntoTheNextRun)
{
    web.on(QStringLiteral("/api/get"), [](const RecordedRequest& request) {
        const QString title = request.query.queryItemValue(QStringLiteral("track_name"), QUrl::FullyDecoded);
        if (title == u"Missing")
            return FakeResponse{404, "{}"};
        return FakeResponse::json(json(lrcLibRecord(title, kBand, 200, lrcText(5, 10, title))));
    });
    fetcher->fetchLyrics(trackInfo(QStringLiteral("後來"), kBand), answers.completion());
    fetcher->fetchLyrics(trackInfo(QStringLiteral("Missing"), kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(2));
    // Taken before the clock moves: the miss was stamped when its chain ended, and after the
    // advance below nowSeconds would be later by the save delay.
    const double missedAt = nowSeconds();
    scheduler.advance(LyricsFetcher::kSaveDelayMs);
    // The first fetcher has to be gone, and its file complete, before the second one reads that
    // file.
    fetcher.reset();   // waits for the save
    const int requestsOfTheFirstRun = int(web.requests().size());

    fetcher = newFetcher();
    // The time must come back exactly, so the file has to keep enough digits of the double.
    EXPECT_EQ(fetcher->missTime(QStringLiteral("missing::band")), missedAt);
    Answers second;
    // The first run asked with the traditional spelling. The simplified one leads to the same key,
    // so the stored lyrics are found, and their text keeps its traditional characters.
    fetcher->fetchLyrics(trackInfo(QStringLiteral("后来"), kBand), second.completion());
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_EQ(second.received[0], answers.received[0]);
    EXPECT_EQ(second.received[0].at(0).text, QStringLiteral("後來 1"));
    settle(50);
    EXPECT_EQ(web.requests().size(), requestsOfTheFirstRun);
}

TEST_F(LyricsFetcherTest, AMalformedEntryOfTheCacheFileKeepsTheOthers)
{
    // The fixture's fetcher started without a cache file. It is removed first so that it plays no
    // part while the file is written by hand.
    fetcher.reset();
    QDir().mkpath(QFileInfo(cachePath()).absolutePath());
    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The entries fail in different ways: an id that is a string, a time too large for a double
    // and a text one byte past its bound. Both misses are malformed too.
    file.write(R"({"lyrics":{"song::band":[{"id":0,"time":1,"text":"kept"}],
                             "bad::band":[{"id":"zero","time":1,"text":"x"}],
                             "far::band":[{"id":0,"time":1e400,"text":"x"}],
                             "long::band":[{"id":0,"time":1,"text":")");
    file.write(QByteArray(LyricsCacheFile::kMaximumTextBytes + 1, 'x'));
    file.write(R"("}],
                             "empty::band":[]},
                  "misses":{"old::band":"never","later::band":1e400}})");
    // Closing flushes the buffered bytes, so the next fetcher finds the complete file.
    file.close();

    fetcher = newFetcher();
    fetcher->fetchLyrics(trackInfo(kSong, kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    // The good entry is answered from the file, without a request, even though it stands beside
    // broken ones.
    EXPECT_EQ(answers.received[0], (QList<LyricLine>{{0, 1, QStringLiteral("kept")}}));
    settle(50);
    EXPECT_TRUE(web.requests().isEmpty());

    EXPECT_FALSE(fetcher->cachedLyrics(QStringLiteral("far::band")).has_value());
    EXPECT_FALSE(fetcher->cachedLyrics(QStringLiteral("long::band")).has_value());

    // A stored empty list is not a hit: the lookup runs.
    fetcher->fetchLyrics(trackInfo(QStringLiteral("Empty"), kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(2));
    // Only the second lookup reached the peer; the first was a cache hit.
    EXPECT_EQ(web.requestsTo(QStringLiteral("/api/get")).size(), 1);

    // The next save keeps what was read and leaves the dropped entries out.
    scheduler.advance(LyricsFetcher::kSaveDelayMs);
    // The save exists because the lookup of Empty ended as a miss. The advance above makes it due,
    // and destroying the fetcher waits for the write.
    fetcher.reset();   // waits for the save
    const auto saved = LyricsCacheFile::read(cachePath());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->lyrics.value(QStringLiteral("song::band")), (QList<LyricLine>{{0, 1, QStringLiteral("kept")}}));
    EXPECT_FALSE(saved->lyrics.contains(QStringLiteral("long::band")));
    // A few short entries are all that may be left, so a file that is still large would mean the
    // long text had been carried along.
    EXPECT_LT(QFileInfo(cachePath()).size(), 4096);
}

TEST_F(LyricsFetcherTest, AFileWithoutMissesStartsEmpty)
{
    fetcher.reset();
    QDir().mkpath(QFileInfo(cachePath()).absolutePath());
    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The song::band entry is well formed, but without a misses member the file as a whole is
    // refused. The fetcher then starts as if there were no file.
    file.write(R"({"lyrics":{"song::band":[{"id":0,"time":1,"text":"x"}]}})");
    file.close();
    fetcher = newFetcher();
    EXPECT_FALSE(fetcher->cachedLyrics(QStringLiteral("song::band")).has_value());
}

TEST(LyricsFetcherCacheFile, LivesInApplicationSupport)
{
    // Has to exist before the path is asked for, since the expected path lies below this temporary
    // home's data folder. No fetcher or peer is needed.
    TempHome home;
    EXPECT_EQ(LyricsFetcher::defaultCacheFilePath(), home.dataHome() + QStringLiteral("/Halvane/lyrics_cache_v1.json"));
}

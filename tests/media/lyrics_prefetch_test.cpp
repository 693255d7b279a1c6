// The background prefetch: choice of tracks, start delay, pacing,
// cancellation, misses and the shared in-flight table, on virtual time.
#include "lyrics_test_peer.h"

#include "media/lyrics_cache_file.h"
#include "support/unreadable_file.h"

using namespace halvane;
using namespace halvane::test;

namespace {

const QString kBand = QStringLiteral("Band");

class LyricsPrefetchTest : public LyricsFetcherTestBase {
protected:
    // LRCLIB's exact lookup finds every title but "Missing"; the NetEase
    // lyric of any id is usable.
    LyricsPrefetchTest()
    {
        web.on(QStringLiteral("/api/get"), [this](const RecordedRequest& request) {
            const QString title = request.query.queryItemValue(QStringLiteral("track_name"), QUrl::FullyDecoded);
            if (onExact)
                onExact(title);
            if (title == u"Missing")
                return FakeResponse{404, "{}"};
            return FakeResponse::json(json(lrcLibRecord(title, kBand, 200, lrcText(5, 10, title))));
        });
        web.on(QStringLiteral("/api/search"), FakeResponse::json("[]"));
        web.on(QStringLiteral("/api/search/get"), FakeResponse::json(netEaseSearchReply({})));
        web.on(QStringLiteral("/api/song/lyric"), FakeResponse::json(netEaseLyricReply(lrcText(6))));
    }

    void writeCacheFile(const LyricsDiskPayload& payload) { ASSERT_TRUE(LyricsCacheFile::write(cachePath(), payload)); }

    // Waits until the key's lookup has ended and been recorded.
    bool waitForRecord(const QString& key)
    {
        return QTest::qWaitFor([&] { return !fetcher->isInFlight(key) && (fetcher->cachedLyrics(key) || fetcher->missTime(key)); },
                               5000);
    }

    QStringList exactTitles() const
    {
        QStringList titles;
        for (const RecordedRequest& request : web.requestsTo(QStringLiteral("/api/get")))
            titles.append(request.query.queryItemValue(QStringLiteral("track_name"), QUrl::FullyDecoded));
        return titles;
    }

    std::function<void(const QString&)> onExact;
    std::unique_ptr<LyricsFetcher> fetcher;
};

} // namespace

TEST_F(LyricsPrefetchTest, WaitsThreeSecondsThenLooksUpOneTrackEveryOneAndAHalfSeconds)
{
    fetcher = newFetcher();
    LyricsLog log;
    fetcher->prefetchLyrics({libraryTrack("One", kBand), libraryTrack("Two", kBand), libraryTrack("Three", kBand)});
    EXPECT_EQ(log.lines(), QStringList{"Background lyrics prefetch scheduled for 3 uncached tracks"});
    EXPECT_TRUE(fetcher->isPrefetching());

    scheduler.advance(2999);
    settle();
    EXPECT_TRUE(web.requests().isEmpty());

    scheduler.advance(1);
    ASSERT_TRUE(waitForRecord("one::band"));
    EXPECT_EQ(exactTitles(), QStringList{"One"});
    EXPECT_EQ(fetcher->cachedLyrics("one::band")->size(), 5);

    scheduler.advance(1499);
    settle();
    EXPECT_EQ(web.requests().size(), 1);
    scheduler.advance(1);
    ASSERT_TRUE(waitForRecord("two::band"));
    EXPECT_EQ(exactTitles(), (QStringList{"One", "Two"}));

    scheduler.advance(1500);
    ASSERT_TRUE(waitForRecord("three::band"));
    EXPECT_EQ(exactTitles(), (QStringList{"One", "Two", "Three"}));
    scheduler.advance(1500);
    EXPECT_FALSE(fetcher->isPrefetching());

    // Results are saved like any other, 1.5 s after each (the pause is as
    // long as the save's debounce).
    fetcher->waitForSaves();
    EXPECT_EQ(fetcher->savesWritten(), 3);
    EXPECT_EQ(LyricsCacheFile::read(cachePath())->lyrics.size(), 3);
}

TEST_F(LyricsPrefetchTest, ATrackIdStartsTheChainWithItsNetEaseLyric)
{
    fetcher = newFetcher();
    fetcher->prefetchLyrics({libraryTrack("Zero", kBand, 0), libraryTrack("Forty-two", kBand, 42)});
    scheduler.advance(3000);
    ASSERT_TRUE(waitForRecord("zero::band"));
    scheduler.advance(1500);
    ASSERT_TRUE(waitForRecord("fortytwo::band"));
    EXPECT_EQ(paths(), (QStringList{"/api/get", "/api/song/lyric?id=42"}));
    EXPECT_EQ(fetcher->cachedLyrics("fortytwo::band")->size(), 6);
}

TEST_F(LyricsPrefetchTest, CachedRecentlyMissedDuplicateAndEmptyKeysAreLeftOut)
{
    const double now = nowSeconds();
    LyricsDiskPayload payload;
    payload.lyrics.insert("cached::band", {{0, 1, "x"}});
    payload.lyrics.insert("emptylist::band", {});
    payload.misses.insert("missing::band", now - 13 * 86400);       // 13 days: skipped
    payload.misses.insert("fourteen::band", now - 14 * 86400);      // exactly 14 days: tried again
    payload.misses.insert("older::band", now - 30 * 86400);
    writeCacheFile(payload);
    fetcher = newFetcher();

    LyricsLog log;
    fetcher->prefetchLyrics({
        libraryTrack("Cached", kBand),
        libraryTrack("Missing", kBand),
        libraryTrack("Fourteen", kBand),
        libraryTrack("New", kBand),
        libraryTrack("NEW (Live)", "band!"),   // the same key again
        libraryTrack("(Intro)", kBand),        // an empty key
        libraryTrack("Older", kBand),
        libraryTrack("EmptyList", kBand),      // an empty stored list is not cached
    });
    EXPECT_EQ(log.lines(), QStringList{"Background lyrics prefetch scheduled for 4 uncached tracks"});
    scheduler.advance(3000);
    for (const char* key : {"fourteen::band", "new::band", "older::band", "emptylist::band"}) {
        ASSERT_TRUE(waitForRecord(key)) << key;
        scheduler.advance(1500);
    }
    settle();
    EXPECT_EQ(exactTitles(), (QStringList{"Fourteen", "New", "Older", "EmptyList"}));
    EXPECT_FALSE(fetcher->missTime("fourteen::band").has_value());   // a hit removes the miss
}

TEST_F(LyricsPrefetchTest, ANewMissKeepsTheNextPrefetchAwayForFourteenDays)
{
    fetcher = newFetcher();
    fetcher->prefetchLyrics({libraryTrack("Missing", kBand)});
    scheduler.advance(3000);
    ASSERT_TRUE(waitForRecord("missing::band"));
    EXPECT_EQ(fetcher->missTime("missing::band"), nowSeconds());
    const int requests = int(web.requests().size());

    LyricsLog log;
    scheduler.advance(13 * 86400 * 1000);
    fetcher->prefetchLyrics({libraryTrack("Missing", kBand)});
    EXPECT_TRUE(log.lines().isEmpty());
    scheduler.advance(86400 * 1000);   // now exactly 14 days after the miss
    fetcher->prefetchLyrics({libraryTrack("Missing", kBand)});
    EXPECT_EQ(log.lines(), QStringList{"Background lyrics prefetch scheduled for 1 uncached tracks"});
    scheduler.advance(3000);
    EXPECT_TRUE(web.waitForRequests(requests + 1));
}

TEST_F(LyricsPrefetchTest, AnEmptyOrFullyCachedListStopsTheRunningPrefetch)
{
    LyricsDiskPayload payload;
    payload.lyrics.insert("cached::band", {{0, 1, "x"}});
    writeCacheFile(payload);
    fetcher = newFetcher();

    fetcher->prefetchLyrics({libraryTrack("One", kBand)});
    scheduler.advance(1000);
    LyricsLog log;
    fetcher->prefetchLyrics({});
    EXPECT_FALSE(fetcher->isPrefetching());   // woken at once from its wait, and ended
    scheduler.advance(10'000);
    settle();
    EXPECT_TRUE(web.requests().isEmpty());

    fetcher->prefetchLyrics({libraryTrack("Two", kBand)});
    scheduler.advance(1000);
    fetcher->prefetchLyrics({libraryTrack("Cached", kBand)});
    EXPECT_FALSE(fetcher->isPrefetching());
    scheduler.advance(10'000);
    settle();
    EXPECT_TRUE(web.requests().isEmpty());
    EXPECT_EQ(log.lines().size(), 1);   // only the call for "Two" logged
}

TEST_F(LyricsPrefetchTest, ANewCallReplacesThePreviousPrefetch)
{
    fetcher = newFetcher();
    fetcher->prefetchLyrics({libraryTrack("First", kBand)});
    scheduler.advance(1000);
    fetcher->prefetchLyrics({libraryTrack("Second", kBand)});
    scheduler.advance(2000);   // the first task's wait would end here
    settle();
    EXPECT_TRUE(web.requests().isEmpty());
    scheduler.advance(1000);
    ASSERT_TRUE(waitForRecord("second::band"));
    scheduler.advance(10'000);
    settle();
    EXPECT_EQ(exactTitles(), QStringList{"Second"});
    EXPECT_FALSE(fetcher->cachedLyrics("first::band").has_value());
}

TEST_F(LyricsPrefetchTest, ACancelledTaskFinishesItsLookupAndStopsWithoutItsPause)
{
    fetcher = newFetcher();
    onExact = [this](const QString& title) {
        if (title == u"One")
            fetcher->prefetchLyrics({});   // cancel while "One" is being looked up
    };
    fetcher->prefetchLyrics({libraryTrack("One", kBand), libraryTrack("Two", kBand)});
    scheduler.advance(3000);
    ASSERT_TRUE(waitForRecord("one::band"));
    EXPECT_TRUE(fetcher->cachedLyrics("one::band").has_value());
    EXPECT_FALSE(fetcher->isPrefetching());
    EXPECT_TRUE(fetcher->isSavePending());
    scheduler.advance(10'000);
    settle();
    EXPECT_EQ(exactTitles(), QStringList{"One"});
    fetcher->waitForSaves();
    EXPECT_EQ(fetcher->savesWritten(), 1);
}

TEST_F(LyricsPrefetchTest, FetchLyricsForAKeyThePrefetchIsLookingUpGetsItsResult)
{
    fetcher = newFetcher();
    Answers answers;
    onExact = [&](const QString& title) {
        if (title == u"One")
            fetcher->fetchLyrics(trackInfo("One", kBand), answers.completion());
    };
    fetcher->prefetchLyrics({libraryTrack("One", kBand)});
    scheduler.advance(3000);
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(answers.received[0].size(), 5);
    settle();
    EXPECT_EQ(web.requests().size(), 1);
}

TEST_F(LyricsPrefetchTest, TheTaskSkipsKeysAlreadyInFlightOrCachedByThen)
{
    fetcher = newFetcher();
    web.on(QStringLiteral("/api/song/lyric"), FakeResponse::silence());
    Answers answers;
    // "Busy" is in flight from fetchLyrics (its NetEase lyric never answers);
    // "Done" is found by fetchLyrics before the task reaches it.
    fetcher->prefetchLyrics({libraryTrack("Busy", kBand), libraryTrack("Done", kBand), libraryTrack("Last", kBand)});
    fetcher->fetchLyrics(trackInfo("Busy", kBand, 200, QStringLiteral("5")), answers.completion());
    fetcher->fetchLyrics(trackInfo("Done", kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    const int before = int(web.requests().size());

    scheduler.advance(3000);   // skips "Busy" and "Done" without pause, looks up "Last"
    ASSERT_TRUE(waitForRecord("last::band"));
    EXPECT_EQ(int(web.requests().size()), before + 1);
    EXPECT_EQ(exactTitles(), (QStringList{"Done", "Last"}));
    EXPECT_TRUE(fetcher->isInFlight("busy::band"));
}

TEST_F(LyricsPrefetchTest, DestroyingTheFetcherEndsItsPrefetch)
{
    fetcher = newFetcher();
    fetcher->prefetchLyrics({libraryTrack("One", kBand)});
    fetcher.reset();
    scheduler.advance(10'000);
    settle();
    EXPECT_TRUE(web.requests().isEmpty());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(LyricsPrefetchTest, ALongPrefetchOverALargeCacheWritesInBatchesAndOnceAtTheEnd)
{
    // 64 cached keys: a save is due once 4 results are unwritten (a
    // sixteenth of the tables), and the rest is written when the task ends.
    LyricsDiskPayload cached;
    for (int i = 0; i < 64; ++i)
        cached.lyrics.insert(QStringLiteral("cached %1::band").arg(i), {LyricLine{0, 1, "x"}});
    writeCacheFile(cached);
    fetcher = newFetcher();
    const QStringList titles{"A", "B", "C", "D", "E", "F", "G"};
    QList<LibraryTrack> tracks;
    for (const QString& title : titles)
        tracks.append(libraryTrack(title, kBand));
    fetcher->prefetchLyrics(tracks);

    for (qsizetype i = 0; i < titles.size(); ++i) {
        scheduler.advance(i == 0 ? LyricsFetcher::kPrefetchStartDelayMs : LyricsFetcher::kPrefetchPauseMs);
        ASSERT_TRUE(waitForRecord(titles.at(i).toLower() + QStringLiteral("::band")));
        fetcher->waitForSaves();
        EXPECT_EQ(fetcher->savesWritten(), i < 4 ? 0 : 1) << "after " << titles.at(i).toStdString();
    }
    scheduler.advance(LyricsFetcher::kPrefetchPauseMs);   // the task ends
    EXPECT_FALSE(fetcher->isPrefetching());
    scheduler.advance(LyricsFetcher::kSaveDelayMs);
    fetcher->waitForSaves();
    EXPECT_EQ(fetcher->savesWritten(), 2);
    EXPECT_EQ(LyricsCacheFile::read(cachePath())->lyrics.size(), 64 + 7);
}

TEST_F(LyricsPrefetchTest, FlushSavesWritesWhatIsUnwrittenAtOnce)
{
    fetcher = newFetcher();
    Answers answers;
    fetcher->fetchLyrics(trackInfo("One", kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_TRUE(fetcher->isSavePending());
    fetcher->flushSaves();
    EXPECT_FALSE(fetcher->isSavePending());
    EXPECT_EQ(fetcher->savesWritten(), 1);
    EXPECT_TRUE(LyricsCacheFile::read(cachePath())->lyrics.contains("one::band"));
    fetcher->flushSaves();   // nothing new: no write
    EXPECT_EQ(fetcher->savesWritten(), 1);
}

TEST_F(LyricsPrefetchTest, LookupsAndPrefetchesWaitForACacheReadInTheBackground)
{
    LyricsDiskPayload cached;
    cached.lyrics.insert("one::band", {LyricLine{0, 1, "from the file"}});
    writeCacheFile(cached);
    fetcher = std::make_unique<LyricsFetcher>(scheduler, scheduler, cachePath(), LyricsFetcher::CacheLoad::inBackground);
    LyricsLog log;
    Answers answers;
    fetcher->fetchLyrics(trackInfo("One", kBand), answers.completion());
    fetcher->prefetchLyrics({libraryTrack("One", kBand), libraryTrack("Two", kBand)});
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_TRUE(fetcher->isCacheLoaded());
    EXPECT_EQ(answers.received.at(0), (QList<LyricLine>{LyricLine{0, 1, "from the file"}}));
    EXPECT_EQ(log.lines(), QStringList{"Background lyrics prefetch scheduled for 1 uncached tracks"});
    scheduler.advance(LyricsFetcher::kPrefetchStartDelayMs);
    ASSERT_TRUE(waitForRecord("two::band"));
    EXPECT_EQ(exactTitles(), QStringList{"Two"});
}

TEST_F(LyricsPrefetchTest, ALongListIsChosenOnTheWorkerAndANewerCallReplacesIt)
{
    fetcher = newFetcher();
    LyricsLog log;
    QList<LibraryTrack> many;
    for (int i = 0; i < LyricsFetcher::kWorkerChoiceMinTracks; ++i)
        many.append(libraryTrack(QStringLiteral("Song %1").arg(i), kBand));
    fetcher->prefetchLyrics(many);
    EXPECT_TRUE(log.lines().isEmpty());   // chosen off the GUI thread
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher->isPrefetching(); }, 5000));
    EXPECT_EQ(log.lines(), QStringList{"Background lyrics prefetch scheduled for 1000 uncached tracks"});

    fetcher->prefetchLyrics(many);
    fetcher->prefetchLyrics({libraryTrack("Last", kBand)});   // replaces the choice still on the worker
    fetcher->waitForWorker();
    settle();
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines().last(), QStringLiteral("Background lyrics prefetch scheduled for 1 uncached tracks"));
    scheduler.advance(LyricsFetcher::kPrefetchStartDelayMs);
    ASSERT_TRUE(waitForRecord("last::band"));
    EXPECT_EQ(exactTitles(), QStringList{"Last"});
}

TEST_F(LyricsPrefetchTest, ACacheFileThatCannotBeReadIsLeftAsItIsAndKeptAsideBeforeTheFirstSave)
{
    LyricsDiskPayload cached;
    cached.lyrics.insert("kept::band", {LyricLine{0, 1, "from the file"}});
    writeCacheFile(cached);
    QFile original(cachePath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    {
        test::UnreadableFile unreadable(cachePath());
        ASSERT_TRUE(unreadable.refusesReading());
        fetcher = newFetcher();   // reads the file on this thread
    }
    EXPECT_FALSE(fetcher->cachedLyrics(QStringLiteral("kept::band")).has_value());
    EXPECT_TRUE(test::UnreadableFile::hasModeZero(cachePath()));

    Answers answers;
    fetcher->fetchLyrics(trackInfo("One", kBand), answers.completion());
    ASSERT_TRUE(answers.waitFor(1));
    fetcher->flushSaves();
    EXPECT_EQ(test::UnreadableFile::keptAside(cachePath()), QList<QByteArray>{before});
    const auto saved = LyricsCacheFile::read(cachePath());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->lyrics.contains("one::band"));
}

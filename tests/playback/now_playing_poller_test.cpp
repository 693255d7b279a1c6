#include "controller_fixture.h"

#include "playback/now_playing_poller.h"

#include "support/held_executor.h"


using namespace halvane;
using namespace halvane::test;

namespace {

class NowPlayingPollerTest : public ControllerFixture {
protected:
    NowPlayingPollerTest() { settings.setSourcePrefRaw(rawValue(SourcePreference::demo)); }
};

} // namespace

// What a lookup finds is remembered per track, also for a track no longer
// shown, and ends that track's lookup; the shown record takes what it lacks.
TEST_F(NowPlayingPollerTest, LookupResultsAreRememberedPerTrack)
{
    MusicController& music = make();
    NowPlayingPoller& poller = music.poller();
    const QUrl cover(QStringLiteral("https://covers.test/x.jpg"));
    poller.applyCoverLookup(cover, QStringLiteral("77"), QStringLiteral("gone"));
    EXPECT_EQ(poller.resolvedCoverURLs().value(QStringLiteral("gone")), cover);
    EXPECT_EQ(poller.resolvedNetEaseIds().value(QStringLiteral("gone")), QStringLiteral("77"));
    EXPECT_TRUE(poller.inFlightCoverLookups().isEmpty());

    music.applyNetEaseTracks({neteaseRecord("shown", "e1")});
    poller.applyCoverLookup(cover, std::nullopt, QStringLiteral("shown"));
    EXPECT_EQ(music.currentTrack().artworkURL, cover);
    EXPECT_FALSE(poller.resolvedNetEaseIds().contains(QStringLiteral("shown")));
}

// A track started from the shelf counts as the last live track, so a poll
// that finds nothing does not load the NetEase list over it.
TEST_F(NowPlayingPollerTest, AShelfTrackCountsAsTheLastLiveTrack)
{
    MusicController& music = make();
    LibraryTrack track;
    track.id = QStringLiteral("shelf-1");
    track.title = QStringLiteral("Song");
    music.showLibraryTrack(track, LibraryBackend::localFiles, true);
    ASSERT_TRUE(music.poller().lastLiveTrackId().has_value());
    EXPECT_EQ(*music.poller().lastLiveTrackId(), music.currentTrack().id);
    tools.addTool(QStringLiteral("ncm-cli"), "[]");
    music.poller().applyPollResult(std::nullopt, SourcePreference::autoDetect);
    EXPECT_FALSE(music.poller().hasAutoLoadedNetEase());
    EXPECT_TRUE(ncmRuns(QStringLiteral("queue")).isEmpty());
}

// ---------------------------------------------------------------- through a fake host

namespace {

// Now-playing records of its own; writes down what the poller asks of it.
struct FakePollerHost final : NowPlayingPollerHost {
    bool isRapidFlipping() const override { return rapid; }
    SourcePreference storedSourcePreference() const override { return preference; }
    bool hasCurrentTrack() const override { return !records.isEmpty(); }
    TrackInfo currentTrack() const override { return records.value(0); }
    std::optional<TrackInfo> record(const QString& trackId) const override
    {
        for (const TrackInfo& track : records) {
            if (track.id == trackId)
                return track;
        }
        return std::nullopt;
    }
    const QList<TrackInfo>& neteaseTracks() const override { return netease; }

    void replaceCurrentRecord(const TrackInfo& track) override
    {
        records[0] = track;
        calls.append(QStringLiteral("replace current ") + track.id);
    }
    void showOnlyRecord(const TrackInfo& track) override
    {
        records = {track};
        calls.append(QStringLiteral("show ") + track.id);
    }
    void replaceRecord(const TrackInfo& track) override
    {
        for (TrackInfo& shown : records) {
            if (shown.id == track.id)
                shown = track;
        }
        calls.append(QStringLiteral("replace ") + track.id);
    }
    void setIsPlaying(bool playing) override { calls.append(playing ? "playing" : "paused"); }
    void setActiveSource(MusicSource source) override { calls.append(QStringLiteral("source %1").arg(int(source))); }
    void bumpFlipTrigger() override { calls.append("flip"); }
    void updateAmbientColor() override { calls.append("ambient"); }
    void fetchLyricsIfNeeded() override { calls.append("lyrics"); }
    void syncNetEase() override { calls.append("sync netease"); }
    std::optional<QByteArray> coverBytes(const std::optional<QString>&, const QString&) override { return {}; }

    bool rapid = false;
    SourcePreference preference = SourcePreference::systemMedia;
    QList<TrackInfo> records;
    QList<TrackInfo> netease;
    QStringList calls;
};

class PollerWithFakeHostTest : public ::testing::Test {
protected:
    PollerWithFakeHostTest()
    {
        shelf.currentBackend = LibraryBackend::spotify;
        runner.setCanRun(false);
    }
    static void settle() { QCoreApplication::processEvents(); }
    static TrackInfo record(const QString& id, MusicSource source = MusicSource::systemMedia)
    {
        TrackInfo track;
        track.id = id;
        track.title = QStringLiteral("Title ") + id;
        track.source = source;
        return track;
    }

    TempHome home;
    ToolFolder tools{home};   // no ncm-cli: cover lookups go to the online store
    FakeShelf shelf;
    FakeAppleMusic appleMusic;
    FakeScriptRunner runner;
    FakeWorkspace workspace;
    FakeSystemMedia systemMedia;
    FakeCoverSearch coverSearch;
    FakeArtwork artwork;
    HeldExecutor background;
    FakeLocalMusicSource localMusic;
    FakeSpotify spotify;
    ManualScheduler scheduler;
    HandedNowPlayingTarget nowPlaying;
    NetEaseCLI netease;
    NetEaseCliClient neteaseClient;
    FakeBackedSources adapters{appleMusic, localMusic, spotify,  nowPlaying, netease,
                               neteaseClient, scheduler, runner, workspace, background};
    LibrarySources& sources = adapters.sources;
    FakePollerHost host;
    std::unique_ptr<NowPlayingPoller> makePoller()
    {
        return std::make_unique<NowPlayingPoller>(
            host, NowPlayingPollerServices{&shelf, &sources, &systemMedia, &coverSearch, &artwork, &background});
    }
    std::unique_ptr<NowPlayingPoller> poller = makePoller();
};

} // namespace

// A new live track becomes the only record and is announced; the same track
// seen again is updated in place, keeping the lyrics it found, unannounced.
TEST_F(PollerWithFakeHostTest, ANewTrackIsAnnouncedAndTheSameOneUpdatedInPlace)
{
    host.records = {record(QStringLiteral("demo"), MusicSource::demo)};
    LiveTrack first{record(QStringLiteral("x")), true};
    poller->applyPollResult(first, SourcePreference::systemMedia);
    EXPECT_EQ(host.calls, (QStringList{"show x", "playing", QStringLiteral("source %1").arg(int(MusicSource::systemMedia)),
                                       "flip", "ambient", "lyrics"}));
    EXPECT_EQ(poller->lastLiveTrackId(), QStringLiteral("x"));
    EXPECT_EQ(background.pending(), 1u);   // the cover lookup of the new track

    host.records[0].syncedLyrics = {LyricLine{0, 1.0, QStringLiteral("la")}};
    host.calls.clear();
    LiveTrack again{record(QStringLiteral("x")), false};
    again.track.position = 42;
    poller->applyPollResult(again, SourcePreference::systemMedia);
    EXPECT_EQ(host.calls, (QStringList{"replace current x", "paused",
                                       QStringLiteral("source %1").arg(int(MusicSource::systemMedia))}));
    EXPECT_EQ(host.records[0].position, 42);
    EXPECT_EQ(host.records[0].syncedLyrics.size(), 1);
}

// An answer that arrives after the backend or the preference changed, or
// after the poller is gone, never reaches the records.
TEST_F(PollerWithFakeHostTest, AStaleOrOrphanedAnswerIsDropped)
{
    enum class Change { backend, preference, pollerGone };
    for (const Change change : {Change::backend, Change::preference, Change::pollerGone}) {
        SCOPED_TRACE(int(change));
        shelf.currentBackend = LibraryBackend::spotify;
        host.preference = SourcePreference::systemMedia;
        host.calls.clear();
        poller = makePoller();
        systemMedia.reply(LiveTrack{record(QStringLiteral("late")), true});
        poller->pollNowPlaying();
        ASSERT_EQ(background.pending(), 1u);
        switch (change) {
        case Change::backend:
            shelf.currentBackend = LibraryBackend::netease;
            break;
        case Change::preference:
            host.preference = SourcePreference::autoDetect;
            break;
        case Change::pollerGone:
            poller.reset();
            break;
        }
        background.runAll();
        settle();
        EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(u',').toStdString();
        if (poller) {
            EXPECT_FALSE(poller->isPolling());
        }
    }
}

// What a cover lookup finds completes the shown record it was made for: the
// cover (drawn once) and the NetEase id, whose lyrics are then fetched.
TEST_F(PollerWithFakeHostTest, ACoverLookupCompletesTheShownRecord)
{
    host.records = {record(QStringLiteral("a")), record(QStringLiteral("b"))};
    const QUrl cover(QStringLiteral("https://covers.test/b.jpg"));
    poller->applyCoverLookup(cover, QStringLiteral("77"), QStringLiteral("b"));
    EXPECT_EQ(host.calls, (QStringList{"replace b", "replace b", "lyrics"}));
    EXPECT_EQ(host.records[1].artworkURL, cover);
    EXPECT_EQ(host.records[1].neteaseOriginalId, QStringLiteral("77"));
    EXPECT_EQ(artwork.asked, QStringList{"b"});
    EXPECT_FALSE(host.records[0].artworkURL);

    // Known already: nothing replaced again.
    host.calls.clear();
    poller->applyCoverLookup(cover, QStringLiteral("77"), QStringLiteral("b"));
    EXPECT_TRUE(host.calls.isEmpty());
}

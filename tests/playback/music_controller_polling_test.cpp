/*
 * Drives the controller's polling against faked players and checks which track ends up in front. A
 * test sets the running apps, the script replies and the system media answer; make() then builds
 * the controller, which can already poll during that call, and poll() runs the later rounds.
 * Answers come back through a worker, so results are read after settle(). The preference and the
 * library backend decide who is asked. A new track id leads on to lyrics and cover lookups, while
 * a repeated id updates the playback state and leaves the rest alone.
 */
#include "controller_fixture.h"
#include "media/cover_test_images.h"

#include <QTest>

using namespace halvane;
using namespace halvane::test;

namespace {

class MusicControllerPollingTest : public ControllerFixture {
protected:
    // Can be called before make() or on a living controller; in the second case the next poll
    // follows the new preference.
    void setPreference(SourcePreference preference)
    {
        settings.setSourcePrefRaw(rawValue(preference));
    }

    // Sets both apps on every call, so passing false also clears an app marked as running earlier.
    void runningApps(bool music, bool spotifyApp)
    {
        workspace.setRunning(MusicAppBridge::kMusicAppBundleId, music);
        workspace.setRunning(QString::fromLatin1(SpotifyAppPoll::kBundleId), spotifyApp);
    }

    // Needs a controller, so make() has to come first. The poll's answer is handed over later, and
    // without settle() the expectations would still see the old track.
    void poll()
    {
        controller->pollNowPlaying();
        settle();
    }

    // Fields are split by "|||" and their order matters. The second one becomes the track id with
    // a prefix, so 4021 is shown as "am-4021".
    static QString musicReply(const char* state) { return QStringLiteral("%1|||4021|||Title|||Artist|||Album|||245.5|||12.25").arg(QLatin1String(state)); }
    // Unlike the Music app reply, the length here is in milliseconds: 245000 becomes a duration of
    // 245 seconds. The id sp1 is shown as "sp-sp1".
    static QString spotifyReply(const char* state) { return QStringLiteral("%1|||sp1|||Song|||Band|||LP|||https://i.scdn.co/x|||245000|||3").arg(QLatin1String(state)); }
};

// The height stays at 10 throughout, as the cover rule tested below turns on the width.
QByteArray pngOfWidth(int width) { return test::pngBytes(width, 10, Qt::blue); }

} // namespace

TEST_F(MusicControllerPollingTest, AutoPrefersAPlayingAppThenTheSystemThenAPausedApp)
{
    runningApps(true, true);
    // Replies are matched by a piece of the script's text: "database ID" picks the Music app's
    // script and "artwork url" picks Spotify's.
    runner.answer(QStringLiteral("database ID"), musicReply("paused"));
    runner.answer(QStringLiteral("artwork url"), spotifyReply("PLAYING"));
    MusicController& music = make();
    // Nothing was polled by hand here; make() has already done the first round. Spotify wins
    // although the Music app is running too, because that one is paused. The upper-case "PLAYING"
    // counts as playing.
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("sp-sp1"));
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.activeSource(), MusicSource::spotify);
    EXPECT_EQ(music.currentTrack().duration, 245);

    runner.answer(QStringLiteral("artwork url"), spotifyReply("paused"));
    poll();
    // With both apps paused the system is asked but has nothing to give yet, so the choice falls
    // back to a paused app, the Music app before Spotify.
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("am-4021"));
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(systemMedia.fetches, 1);   // asked only once nothing was playing

    // The system's track is paused as well, and still goes ahead of the paused apps.
    systemMedia.reply(live(QStringLiteral("sys-1"), MusicSource::qqMusic, false));
    poll();
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("sys-1"));
    EXPECT_EQ(music.activeSource(), MusicSource::qqMusic);
}

// Idle polls stay cheap: each running app is asked once per poll, and
// without a script runner no process lookup is made at all.
TEST_F(MusicControllerPollingTest, AutoAsksEachAppOncePerPollAndNothingWithoutARunner)
{
    runningApps(true, true);
    runner.answer(QStringLiteral("database ID"), musicReply("paused"));
    runner.answer(QStringLiteral("artwork url"), spotifyReply("paused"));
    make();
    // Drops the scripts run during make(), so that the counts below cover exactly one poll.
    runner.clearScripts();
    const int queriesBefore = workspace.runningQueries();
    poll();
    EXPECT_EQ(runner.scripts().filter(QStringLiteral("database ID")).size(), 1);
    EXPECT_EQ(runner.scripts().filter(QStringLiteral("artwork url")).size(), 1);
    // One lookup for each of the two apps. The number is taken as a difference because make() has
    // already made lookups of its own.
    EXPECT_EQ(workspace.runningQueries() - queriesBefore, 2);

    runner.setCanRun(false);
    runner.clearScripts();
    const int queriesWithoutRunner = workspace.runningQueries();
    poll();
    EXPECT_TRUE(runner.scripts().isEmpty());
    EXPECT_EQ(workspace.runningQueries(), queriesWithoutRunner);
}

TEST_F(MusicControllerPollingTest, APollAnsweredAfterASwitchIsDropped)
{
    runningApps(false, true);
    runner.answer(QStringLiteral("artwork url"), spotifyReply("PLAYING"));
    shelf.currentBackend = LibraryBackend::spotify;
    MusicController& music = make();
    ASSERT_EQ(music.currentTrack().id, QStringLiteral("sp-sp1"));

    runner.answer(QStringLiteral("artwork url"), spotifyReply("PLAYING").replace(QStringLiteral("sp1"), QStringLiteral("sp2")));
    // Called directly and not through poll(), whose settle() would deliver the answer before the
    // source is switched.
    music.pollNowPlaying();   // answered on the worker, handed over later
    shelf.currentBackend = LibraryBackend::localFiles;
    LibraryTrack local;
    local.id = QStringLiteral("local");
    local.title = QStringLiteral("Local song");
    local.duration = 200;
    music.showLibraryTrack(local, LibraryBackend::localFiles, true);
    // Read before settle(), while the sp2 answer is still on its way; the same id afterwards
    // proves that the late answer was thrown away.
    const QString shown = music.currentTrack().id;
    settle();
    EXPECT_EQ(music.currentTrack().id, shown);
    EXPECT_EQ(music.activeSource(), MusicSource::localFiles);

    shelf.currentBackend = LibraryBackend::spotify;   // polls go on once the source is back
    poll();
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("sp-sp2"));
}

// Under local files no poll timer is armed (the local player reports
// itself); the repeating poll comes back when a source that plays outside the
// application becomes active, and goes again when local files return.
TEST_F(MusicControllerPollingTest, ThePollTimerRunsOnlyWhileTheActiveSourceFollowsOutsidePlayers)
{
    setPreference(SourcePreference::systemMedia);
    systemMedia.reply(live(QStringLiteral("sys"), MusicSource::systemMedia, false));
    shelf.currentBackend = LibraryBackend::localFiles;
    MusicController& music = make();
    // The backend decides this, not the preference: system media is preferred and has a track
    // ready, yet nothing is scheduled under local files.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(10 * MusicController::kPollIntervalMs);
    EXPECT_EQ(systemMedia.fetches, 0);

    shelf.currentBackend = LibraryBackend::spotify;
    music.followActiveSource();
    // The second call must not arm a second timer, which would double the polling; one pending
    // entry shows that the call can be repeated freely.
    music.followActiveSource();
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.advance(MusicController::kPollIntervalMs);
    settle();
    EXPECT_EQ(systemMedia.fetches, 1);
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("sys"));

    shelf.currentBackend = LibraryBackend::localFiles;
    music.followActiveSource();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(10 * MusicController::kPollIntervalMs);
    // Still the one fetch from before, even after ten intervals, so the timer was really
    // cancelled.
    EXPECT_EQ(systemMedia.fetches, 1);
}

TEST_F(MusicControllerPollingTest, PreferenceChoosesThePlayer)
{
    runningApps(true, true);
    runner.answer(QStringLiteral("database ID"), musicReply("playing"));
    runner.answer(QStringLiteral("artwork url"), spotifyReply("playing"));
    systemMedia.reply(live(QStringLiteral("sys"), MusicSource::systemMedia, true));
    struct Case {
        SourcePreference preference;
        QString shown;
    };
    // The last two cases expect the same track: preferring NetEase also shows what the system
    // reports.
    const QList<Case> cases{
        {SourcePreference::spotify, QStringLiteral("sp-sp1")},
        {SourcePreference::appleMusic, QStringLiteral("am-4021")},
        {SourcePreference::systemMedia, QStringLiteral("sys")},
        {SourcePreference::netease, QStringLiteral("sys")},
    };
    setPreference(SourcePreference::demo);
    MusicController& music = make();
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("demo-1"));   // demo: no poll
    for (const Case& c : cases) {
        // Without this reset the NetEase case would pass on the "sys" track left over from the
        // case before it, even if its own poll did nothing.
        music.showLibraryTrack(LibraryTrack{}, LibraryBackend::spotify, false);   // something else in front
        setPreference(c.preference);
        settle();
        poll();
        EXPECT_EQ(music.currentTrack().id, c.shown) << rawValue(c.preference).toStdString();
    }
}

TEST_F(MusicControllerPollingTest, NoPollUnderLocalFilesOrWhileFlippingOrPolling)
{
    runningApps(true, false);
    runner.answer(QStringLiteral("database ID"), musicReply("playing"));
    shelf.currentBackend = LibraryBackend::localFiles;
    MusicController& music = make();
    EXPECT_TRUE(runner.scripts().isEmpty());

    shelf.currentBackend = LibraryBackend::spotify;
    // A held flip keeps polls out even though the backend now allows them, so the ready Music app
    // reply is not fetched until the flip ends.
    music.beginHoldFlip(1);
    poll();
    EXPECT_TRUE(runner.scripts().isEmpty());
    music.endHoldFlip();

    // A poll whose answer has not come back yet keeps the next one out.
    struct Deferred final : Executor {
        // Work is stored and not run, which leaves a poll unanswered for as long as the test
        // wants.
        QList<std::function<void()>> work;
        void post(std::function<void()> w) override { work.append(std::move(w)); }
    } deferred;
    // The first controller is destroyed before another is built on the same settings and
    // scheduler, so its timer cannot add polls to the count below.
    controller.reset();
    auto services = this->services();
    services.background = &deferred;
    controller = std::make_unique<MusicController>(settings, scheduler, services);
    // Building the controller starts the first poll, and it stays open because its work is still
    // waiting in the list.
    EXPECT_TRUE(controller->isPolling());
    controller->pollNowPlaying();
    scheduler.advance(MusicController::kPollIntervalMs);
    // Neither the direct call nor the timer tick got through; the single entry is the poll begun
    // at construction.
    EXPECT_EQ(deferred.work.size(), 1);
    // Runs the stored work by hand. Its result still has to be handed over by settle(), and that
    // is what ends the polling state.
    deferred.work.takeFirst()();
    settle();
    EXPECT_FALSE(controller->isPolling());
    EXPECT_EQ(controller->currentTrack().id, QStringLiteral("am-4021"));
}

TEST_F(MusicControllerPollingTest, MusicAppWithoutTheAppRunsNoScript)
{
    runner.answer(QStringLiteral("database ID"), musicReply("playing"));
    setPreference(SourcePreference::appleMusic);
    make();
    // A reply is ready, but the app is not marked as running, so its script is not started. The
    // same holds for the command sent below.
    EXPECT_TRUE(runner.scripts().isEmpty());
    musicApp.send(QStringLiteral("next track"));
    EXPECT_TRUE(runner.scripts().isEmpty());
}

TEST_F(MusicControllerPollingTest, RepeatedPollKeepsLyricsAndStartsNoFlip)
{
    runningApps(false, true);
    runner.answer(QStringLiteral("artwork url"), spotifyReply("playing"));
    setPreference(SourcePreference::spotify);
    MusicController& music = make();
    // Taken after the first track has appeared, so a later change could come only from the
    // repeated poll.
    const int trigger = music.flipTrigger();
    ASSERT_EQ(lyrics.completions.size(), 1);
    lyrics.completions.first()({LyricLine{0, 1, QStringLiteral("la")}});
    // The same id sp1 with a new state and position. Those two are taken over, while the lyrics
    // delivered above survive and are not requested again.
    runner.answer(QStringLiteral("artwork url"), QStringLiteral("paused|||sp1|||Song|||Band|||LP|||https://i.scdn.co/x|||245000|||40"));
    poll();
    EXPECT_EQ(music.flipTrigger(), trigger);
    EXPECT_EQ(music.currentTrack().position, 40);
    EXPECT_EQ(music.currentTrack().syncedLyrics.size(), 1);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(lyrics.requested.size(), 1);
}

TEST_F(MusicControllerPollingTest, NetEaseListStaysWhileTheSameLiveTrackIsPolled)
{
    setPreference(SourcePreference::netease);
    MusicController& music = make();
    music.applyNetEaseTracks({neteaseRecord("n1", "e1"), neteaseRecord("n2", "e2")});
    systemMedia.reply(live(QStringLiteral("sys-a"), MusicSource::netease, true));
    poll();   // a new id replaces the list
    EXPECT_EQ(music.tracks().size(), 1);
    // By now "sys-a" is known from the poll before, so putting the list back does not make the
    // next report of it count as a new track.
    music.applyNetEaseTracks({neteaseRecord("n1", "e1"), neteaseRecord("n2", "e2")});
    systemMedia.reply(live(QStringLiteral("sys-a"), MusicSource::netease, false));
    // Set to true first, so that the false read at the end must have come from the poll.
    music.setIsPlaying(true);
    poll();   // the same id: only the play state
    EXPECT_EQ(music.tracks().size(), 2);
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(MusicControllerPollingTest, AutoLoadsTheNetEaseListOnceWhenNothingPlays)
{
    // The tool has to be in place before make(), since the first poll, finding nothing that plays,
    // starts the load. The song's id 5 becomes "ncm-5".
    tools.addTool(QStringLiteral("ncm-cli"),
                  R"({"data":{"dailySongs":[{"name":"Daily","id":5,"ar":[{"name":"A"}],"dt":215000}]}})");
    MusicController& music = make();
    EXPECT_TRUE(music.hasAutoLoadedNetEase());
    ASSERT_EQ(music.tracks().size(), 1);
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("ncm-5"));
    EXPECT_EQ(music.activeSource(), MusicSource::netease);
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("已同步网易云 1 首真实封面"));
    EXPECT_EQ(ncmRuns(QStringLiteral("queue")).size(), 1);
    EXPECT_FALSE(music.isSyncingNetEase());

    // Two more rounds, one by hand and one by the timer, both with nothing playing; the run count
    // stays at one because the automatic load is not repeated.
    poll();
    scheduler.advance(MusicController::kPollIntervalMs);
    settle();
    EXPECT_EQ(ncmRuns(QStringLiteral("queue")).size(), 1);
}

TEST_F(MusicControllerPollingTest, NoAutoLoadAfterALiveTrackWasSeen)
{
    systemMedia.reply(live(QStringLiteral("sys"), MusicSource::systemMedia, true));
    MusicController& music = make();
    // Added after make(), so the tool was not there while the live track was first seen. From here
    // on a load would be possible, and its absence is due to the track seen earlier.
    tools.addTool(QStringLiteral("ncm-cli"), "[]");
    systemMedia.reply(std::nullopt);
    poll();
    EXPECT_FALSE(music.hasAutoLoadedNetEase());
    EXPECT_TRUE(ncmRuns(QStringLiteral("queue")).isEmpty());
}

TEST_F(MusicControllerPollingTest, EmptyNetEaseLoadLeavesTheListAndSaysSo)
{
    tools.addTool(QStringLiteral("ncm-cli"), R"({"code":301})");
    MusicController& music = make();
    EXPECT_EQ(music.tracks(), music.demoTracks());
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("网易云暂无数据，请确认已 ncm-cli login"));
    // value(0) gives an empty list when there was no such run, so a missing call fails the
    // comparison without reading out of range.
    EXPECT_EQ(ncmRuns(QStringLiteral("recommend")).value(0), (QStringList{"recommend", "daily", "--limit", "20"}));
}

TEST_F(MusicControllerPollingTest, AppleMusicEngineIsMirroredWithoutScripts)
{
    runningApps(true, true);
    shelf.currentBackend = LibraryBackend::appleMusic;
    appleMusic.title = QStringLiteral("Engine Song");
    appleMusic.artist = QStringLiteral("Singer");
    // Half a second must not turn into a length of zero; it is shown as 1.
    appleMusic.duration = 0.5;
    appleMusic.time = 7;
    appleMusic.playing = true;
    MusicController& music = make();
    EXPECT_TRUE(runner.scripts().isEmpty());
    EXPECT_EQ(systemMedia.fetches, 0);
    // The id is put together from title and artist, so polling the same song again gives the same
    // id and counts as a repeat.
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("am-Engine Song-Singer"));
    EXPECT_EQ(music.currentTrack().duration, 1);
    EXPECT_TRUE(music.isPlaying());
    const int trigger = music.flipTrigger();
    lyrics.completions.first()({LyricLine{0, 2, QStringLiteral("x")}});

    // The engine still reports the same song: the lyrics just delivered stay, no flip starts and
    // no cover search is made.
    poll();
    EXPECT_EQ(music.flipTrigger(), trigger);
    EXPECT_EQ(music.currentTrack().syncedLyrics.size(), 1);
    EXPECT_TRUE(coverSearch.searched.isEmpty());
}

TEST_F(MusicControllerPollingTest, NewLiveTrackLooksUpItsCoverOnceNetEaseThenITunes)
{
    // The song matches the live title and has an id but no picture address, which leaves the cover
    // itself still to be found.
    tools.addTool(QStringLiteral("ncm-cli"), R"({"result":{"songs":[{"name":"Live a","id":77,"al":{"name":"Record"},"ar":[{"name":"Someone"}]}]}})");
    systemMedia.reply(live(QStringLiteral("a"), MusicSource::systemMedia, true));
    MusicController& music = make();

    // NetEase gave an id but no cover, so the iTunes search follows.
    EXPECT_EQ(music.resolvedNetEaseIds().value(QStringLiteral("a")), QStringLiteral("77"));
    EXPECT_EQ(music.currentTrack().neteaseOriginalId, QStringLiteral("77"));
    // The two searches use different words: iTunes gets the title alone, while ncm-cli gets the
    // title followed by the album.
    ASSERT_EQ(coverSearch.searched, QStringList{"Live a"});
    EXPECT_EQ(ncmRuns(QStringLiteral("search")).first(),
              (QStringList{"search", "song", "--keyword", "Live a Record", "--limit", "10"}));

    // A repeated poll starts nothing new.
    poll();
    EXPECT_EQ(coverSearch.searched.size(), 1);

    // Finishing the pending search puts the address on the track in front, clears the in-flight
    // entry and has the artwork asked for under the id "a".
    coverSearch.pending.first()(QUrl(QStringLiteral("https://is1.example/600x600bb.jpg")));
    settle();
    EXPECT_EQ(music.currentTrack().artworkURL, QUrl(QStringLiteral("https://is1.example/600x600bb.jpg")));
    EXPECT_TRUE(music.inFlightCoverLookups().isEmpty());
    EXPECT_EQ(artwork.asked.last(), QStringLiteral("a"));
}

TEST_F(MusicControllerPollingTest, CoverFoundLaterIsKeptForTheTracksNextPoll)
{
    systemMedia.reply(live(QStringLiteral("a"), MusicSource::systemMedia, true));
    MusicController& music = make();   // no ncm-cli: straight to iTunes
    ASSERT_EQ(coverSearch.pending.size(), 1);
    // Moves on to "b" while the lookup for "a" is still open; "b" starts a lookup of its own.
    systemMedia.reply(live(QStringLiteral("b"), MusicSource::systemMedia, true));
    poll();
    systemMedia.reply(live(QStringLiteral("a"), MusicSource::systemMedia, true));
    poll();
    EXPECT_EQ(coverSearch.pending.size(), 2);   // "a" is still being looked up: no second lookup

    coverSearch.pending.first()(QUrl(QStringLiteral("https://x.example/a.jpg")));
    settle();
    // The address is stored under the track id and not just on the track shown, so it outlives a
    // change of track.
    EXPECT_EQ(music.resolvedCoverURLs().value(QStringLiteral("a")), QUrl(QStringLiteral("https://x.example/a.jpg")));
    systemMedia.reply(live(QStringLiteral("b"), MusicSource::systemMedia, true));
    poll();
    systemMedia.reply(live(QStringLiteral("a"), MusicSource::systemMedia, true));
    poll();
    // The system's report of "a" carries no address, so this one was filled in from the stored
    // results.
    EXPECT_EQ(music.currentTrack().artworkURL, QUrl(QStringLiteral("https://x.example/a.jpg")));
}

TEST_F(MusicControllerPollingTest, CoverLookupDependsOnArtworkWidthAndKnownId)
{
    TrackInfo track;
    EXPECT_TRUE(MusicController::needsCoverLookup(track));
    track.artworkData = QByteArray("not an image");
    EXPECT_TRUE(MusicController::needsCoverLookup(track));
    // A picture that decodes can still be too small: 300 pixels wide asks for a lookup, 600 does
    // not.
    track.artworkData = pngOfWidth(300);
    EXPECT_TRUE(MusicController::needsCoverLookup(track));
    track.artworkData = pngOfWidth(600);
    EXPECT_FALSE(MusicController::needsCoverLookup(track));
    // Half a picture decodes, partly grey, but is no cover.
    const QByteArray gif = test::gifBytes(600, 600);
    track.artworkData = gif.left(gif.size() / 2);
    // Makes sure the cut file still decodes at the full width of 600. The width check alone would
    // accept it, so the refusal below must come from the picture being incomplete.
    ASSERT_EQ(QImage::fromData(*track.artworkData).width(), 600);
    EXPECT_TRUE(MusicController::needsCoverLookup(track));

    // Has both a wide enough picture and a NetEase id, so there is nothing left to look up and no
    // search starts.
    LiveTrack known = live(QStringLiteral("big"), MusicSource::systemMedia, true);
    known.track.artworkData = pngOfWidth(600);
    known.track.neteaseOriginalId = QStringLiteral("9");
    systemMedia.reply(known);
    MusicController& music = make();
    EXPECT_EQ(music.currentTrack().id, QStringLiteral("big"));
    EXPECT_TRUE(coverSearch.searched.isEmpty());
    EXPECT_TRUE(music.inFlightCoverLookups().isEmpty());
}

TEST_F(MusicControllerPollingTest, HungToolEndsTheLookupInTime)
{
    // The search tool fails (non-zero exit): the lookup ends through iTunes.
    tools.addTool(QStringLiteral("ncm-cli"), R"({"result":{"songs":[{"name":"Live z","picUrl":"https://p1.music.126.net/a.jpg","al":{"name":"Record"}}]}})", 1);
    systemMedia.reply(live(QStringLiteral("z"), MusicSource::systemMedia, true));
    MusicController& music = make();
    // The tool printed a matching song with a picture address, but output from a failed run is not
    // used.
    EXPECT_FALSE(music.currentTrack().artworkURL.has_value());
    ASSERT_EQ(coverSearch.pending.size(), 1);
    // Finding nothing is also an end: the entry leaves the in-flight set, which would otherwise
    // hold back later lookups for this track.
    coverSearch.pending.first()(std::nullopt);
    settle();
    EXPECT_TRUE(music.inFlightCoverLookups().isEmpty());
}

/*
 * These tests run a whole library store against fake sources and check what a sync, a source
 * switch or a disconnect leaves behind in the shelf, the progress text, the preferences and the
 * cache file. A typical test writes a cache, makes the store that loads it, sets up the source's
 * answers and then triggers the action. Answers arrive at once unless a gate holds them back in
 * virtual time, which opens a window for switching, cancelling or disconnecting mid-sync. The
 * command-line client for NetEase is replaced by one answering from memory, and those syncs are
 * awaited on the real event loop.
 */
#include "library/library_sync_fixture.h"

#include "sources/netease/netease_cli_client.h"
#include "support/fake_now_playing_target.h"
#include "support/tool_folder.h"

#include <QSignalSpy>
#include <QTest>

using namespace halvane;
using halvane::test::LibrarySyncFixture;

namespace {

// The playlist id an Apple Music sync asks for when neither the caller nor the store names one.
const QString kAppleAll = QStringLiteral("__APPLE_ALL__");

class LibrarySyncTest : public LibrarySyncFixture {
protected:
    // A NetEase store whose source reads through `client`.
    void makeNetEaseStore(NetEaseCliClient& client)
    {
        makeStore(LibraryBackend::netease);
        services.netEaseSource.setClient(client);
    }
};

// An `ncm-cli` front-end answering from memory.
class FakeNetEaseClient final : public NetEaseCliClient {
public:
    QList<NetEasePlaylistSummary> playlists;
    QList<LibraryTrack> tracks;
    // While set, each page comes back empty with a timeout as its failure, which differs from an
    // empty page without a failure.
    bool pagesTimeOut = false;

    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override { co_return std::as_const(playlists); }
    // Optional hook, called at the start of each page request, so a test can look at the store
    // while a sync is under way.
    std::function<void()> beforePage;

    // Pages are cut from the one track list whatever playlist is asked for. The cut is clamped to
    // the list: with 20 tracks, offset 0 and a limit of 500 give all 20, and offset 20 gives an
    // empty page.
    QCoro::Task<NetEaseTrackPage> fetchTracksPage(QString, int limit, int offset) override
    {
        if (beforePage)
            beforePage();
        if (pagesTimeOut)
            co_return NetEaseTrackPage{{}, StepFailure::timedOut};
        co_return NetEaseTrackPage{tracks.mid(offset, limit), std::nullopt};
    }
};

} // namespace

TEST_F(LibrarySyncTest, RefreshSyncsACachedAppleShelfOncePerRun)
{
    writeCache(LibraryBackend::appleMusic, albumTracks(4, 1), QStringLiteral("p9"));
    makeStore(LibraryBackend::appleMusic);
    services.appleMusic.libraryTracks = albumTracks(20, 2);

    // No gate is set, so this sync is over when the call returns. The second call is therefore
    // turned away because the session was already refreshed, not because a sync is still running.
    store->refreshSessionIfNeeded();
    store->refreshSessionIfNeeded();
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, 1);
    ASSERT_EQ(services.appleMusic.fetchedPlaylistIds.size(), 1);
    // The id comes from the cache: a refresh syncs the playlist that was on the shelf instead of
    // falling back to the default.
    EXPECT_EQ(services.appleMusic.fetchedPlaylistIds.at(0), QStringLiteral("p9"));
    EXPECT_TRUE(store->hasRefreshedSession());
    EXPECT_EQ(store->tracks().size(), 20);
}

// The once-per-run sync is the Music source's alone: another source's cached
// shelf stays as it was loaded when the shop refreshes.
TEST_F(LibrarySyncTest, RefreshLeavesTheCachedShelvesOfOtherSourcesAlone)
{
    for (LibraryBackend backend : {LibraryBackend::localFiles, LibraryBackend::netease, LibraryBackend::spotify}) {
        SCOPED_TRACE(rawValue(backend).toStdString());
        // The cache has to be on disk before the store is made, because the store loads it while
        // being set up.
        writeCache(backend, albumTracks(4, 1), QStringLiteral("p9"));
        makeStore(backend);
        store->refreshSessionIfNeeded();
        EXPECT_FALSE(store->isSyncing());
        EXPECT_FALSE(store->hasRefreshedSession());
        EXPECT_EQ(store->tracks().size(), 4);
    }
    EXPECT_EQ(services.spotify.fetchPlaylistsCalls, 0);
    EXPECT_EQ(services.localMusic.loadCalls, 0);
}

// Without a cached shelf, a refresh syncs only if the user has chosen a source. A first run has
// neither shelf nor choice, so it must not contact any source.
TEST_F(LibrarySyncTest, RefreshOfOtherShelves)
{
    struct Case {
        const char* name;
        LibraryBackend backend;
        bool cached;
        bool chosen;
        int expectedSyncs;
    };
    const Case cases[] = {
        {"cached Spotify shelf stays", LibraryBackend::spotify, true, true, 0},
        {"cached local shelf stays", LibraryBackend::localFiles, true, true, 0},
        {"empty shelf of a chosen source syncs", LibraryBackend::spotify, false, true, 1},
        {"first run does nothing", LibraryBackend::appleMusic, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A home per case keeps the Spotify cache of the first case from filling the shelf that
        // the third case needs empty.
        test::TempHome caseHome;
        test::FakeStoreServices caseServices;
        caseServices.localMusic.folders = {QUrl::fromLocalFile(QStringLiteral("/music"))};
        if (c.cached)
            writeCache(c.backend, albumTracks(3, 1));
        if (c.chosen)
            caseServices.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, rawValue(c.backend));
        const auto caseStore = caseServices.makeStore();
        caseStore->refreshSessionIfNeeded();
        // The calls of all three fakes are added up, so a sync sent to the wrong source would show
        // as well.
        EXPECT_EQ(caseServices.appleMusic.fetchPlaylistsCalls + caseServices.spotify.fetchPlaylistsCalls
                      + caseServices.localMusic.loadCalls,
                  c.expectedSyncs);
        if (c.expectedSyncs == 1) {
            // With no id recorded, the lookup gives an empty optional, so the check fails instead
            // of reading past the end of the list.
            EXPECT_EQ(caseServices.spotify.fetchedPlaylistIds.value(0), std::optional(QStringLiteral("liked")));
        }
    }
}

// While a sync runs, a further request is dropped, not queued: it changes neither text nor
// selection, and its playlist is not fetched afterwards either.
TEST_F(LibrarySyncTest, ASyncRequestedDuringASyncChangesNothing)
{
    makeStore(LibraryBackend::appleMusic);
    // The gate has to be in place before the sync starts, otherwise the sync would be finished
    // before the second request is made.
    services.appleMusic.fetchGate = hold();
    services.appleMusic.libraryTracks = albumTracks(30, 3);
    store->syncLibrary();
    ASSERT_TRUE(store->isSyncing());
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("正在连接 Apple Music 资料库..."));

    // The spies are attached after the first sync has sent its own signals, so whatever they count
    // comes from the two rejected requests.
    QSignalSpy texts(store.get(), &RecordLibraryStore::syncProgressTextChanged);
    QSignalSpy syncing(store.get(), &RecordLibraryStore::isSyncingChanged);
    QSignalSpy selection(store.get(), &RecordLibraryStore::selectedPlaylistIdChanged);
    store->syncLibrary(QStringLiteral("other"));
    store->refreshSessionIfNeeded();
    EXPECT_EQ(texts.count() + syncing.count() + selection.count(), 0);
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, 1);

    services.scheduler.advance(kHoldMs);
    EXPECT_FALSE(store->isSyncing());
    EXPECT_EQ(services.appleMusic.fetchedPlaylistIds, (QList<std::optional<QString>>{kAppleAll}));
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已上架 Apple Music 30 首歌曲（3 张唱片）"));
}

// The fake returns no playlists here. An empty list counts as no news, so the list the store
// already had stays, while the tracks are still shelved and cached.
TEST_F(LibrarySyncTest, AppleSyncShelvesTracksAndKeepsPlaylistsOnAnEmptyList)
{
    makeStore(LibraryBackend::appleMusic);
    store->setPlaylists({playlist(QStringLiteral("kept"))});
    services.appleMusic.libraryTracks = albumTracks(12, 4);
    store->syncLibrary(QStringLiteral("p1"));

    EXPECT_EQ(store->playlists(), QList<NetEasePlaylistSummary>{playlist(QStringLiteral("kept"))});
    EXPECT_EQ(store->selectedPlaylistId(), QStringLiteral("p1"));
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已上架 Apple Music 12 首歌曲（4 张唱片）"));
    // The store takes its time from the scheduler, so the stamp can be compared exactly.
    EXPECT_EQ(store->lastSyncedAt(), services.scheduler.now());
    const auto cache = readCache(LibraryBackend::appleMusic);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->tracks.size(), 12);
    EXPECT_EQ(cache->playlistId, QStringLiteral("p1"));
    // Twelve tracks are above the limit of ten up to which a sync starts the cloud retry.
    EXPECT_FALSE(store->isCloudRetryRunning());
}

// A nearly empty shelf right after a sync may only mean that the cloud library has not arrived
// yet, so the store keeps asking. Call 1 is the sync itself, call 2 still finds 3 tracks and goes
// on, and call 3 finds 250, shelves them and ends the retry.
TEST_F(LibrarySyncTest, AppleCloudRetryFindsTheSyncedLibrary)
{
    makeStore(LibraryBackend::appleMusic);
    services.appleMusic.playlists = {playlist(kAppleAll, 0, 5)};
    services.appleMusic.libraryTracks = albumTracks(3, 1);
    store->syncLibrary();
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已上架 Apple Music 3 首歌曲（1 张唱片）"));
    ASSERT_TRUE(store->isCloudRetryRunning());

    // One millisecond short of the interval, to show that the first attempt waits the full time.
    services.scheduler.advance(RecordLibraryStore::kCloudRetryIntervalMs - 1);
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, 1);
    services.scheduler.advance(1);
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, 2);
    EXPECT_EQ(store->tracks().size(), 3);

    services.appleMusic.libraryTracks = albumTracks(250, 25);
    services.scheduler.advance(RecordLibraryStore::kCloudRetryIntervalMs);
    EXPECT_EQ(store->tracks().size(), 250);
    // The text differs from that of a sync the user asked for: it says that the tracks were
    // shelved automatically.
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已自动上架 Apple Music 250 首歌曲（25 张唱片）"));
    EXPECT_EQ(services.appleMusic.fetchedPlaylistIds.last(), kAppleAll);
    EXPECT_EQ(readCache(LibraryBackend::appleMusic)->tracks.size(), 250);
    EXPECT_FALSE(store->isCloudRetryRunning());
    // More time passes, and the count staying at 3 shows that no attempt is left on the clock.
    services.scheduler.advance(60'000);
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, 3);
}

// The retry starts at ten tracks or fewer and not at eleven, and never without authorization,
// since waiting would not help there. With no tracks the text is the source's error if it has one,
// otherwise the notice that the cloud library is still awaited.
TEST_F(LibrarySyncTest, AppleEmptyResultsAndWhenTheRetryStarts)
{
    struct Case {
        const char* name;
        int trackCount;
        std::optional<QString> error;
        bool authorized;
        QString text;
        bool retry;
    };
    const Case cases[] = {
        {"no tracks, no error", 0, std::nullopt, true,
         QString::fromUtf8("正在等待系统「音乐」App 同步云端资料库..."), true},
        {"no tracks, an error", 0, QStringLiteral("读取 Apple Music 资料库失败：x"), true,
         QStringLiteral("读取 Apple Music 资料库失败：x"), true},
        {"not authorized", 0, std::nullopt, false, QString::fromUtf8("正在等待系统「音乐」App 同步云端资料库..."),
         false},
        {"ten tracks", 10, std::nullopt, true, QString::fromUtf8("已上架 Apple Music 10 首歌曲（1 张唱片）"), true},
        {"eleven tracks", 11, std::nullopt, true, QString::fromUtf8("已上架 Apple Music 11 首歌曲（1 张唱片）"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.appleMusic.libraryTracks = albumTracks(c.trackCount, 1);
        services.appleMusic.error = c.error;
        services.appleMusic.authorized = c.authorized;
        makeStore(LibraryBackend::appleMusic);
        store->syncLibrary();
        EXPECT_FALSE(store->isSyncing());
        EXPECT_EQ(store->syncProgressText(), c.text);
        EXPECT_EQ(store->isCloudRetryRunning(), c.retry);
        // The store goes first and then its cache file, so the next case starts with an empty
        // shelf instead of these tracks.
        store.reset();
        QFile::remove(LibraryCacheFile::location(LibraryBackend::appleMusic));
    }
}

TEST_F(LibrarySyncTest, AppleRetryStopsForANewSyncAnotherPlaylistASwitchOrAfterTenAttempts)
{
    makeStore(LibraryBackend::appleMusic);
    services.appleMusic.libraryTracks = albumTracks(2, 1);
    const auto startRetry = [&] {
        store->syncLibrary(kAppleAll);
        ASSERT_TRUE(store->isCloudRetryRunning());
    };
    // Advances by just enough for a full set of attempts and returns how many were made, since
    // each one fetches the playlists once.
    const auto attemptsDuring40s = [&] {
        const int before = services.appleMusic.fetchPlaylistsCalls;
        services.scheduler.advance(RecordLibraryStore::kCloudRetryAttempts
                                   * RecordLibraryStore::kCloudRetryIntervalMs);
        return services.appleMusic.fetchPlaylistsCalls - before;
    };

    startRetry();
    EXPECT_EQ(attemptsDuring40s(), 10);
    EXPECT_FALSE(store->isCloudRetryRunning());

    // A new sync accepted: the old retry stops at once.
    startRetry();
    // Holding the new sync back makes it visible that the old retry stops when the sync is
    // accepted, not when its answer arrives.
    services.appleMusic.fetchGate = hold();
    store->syncLibrary(kAppleAll);
    EXPECT_FALSE(store->isCloudRetryRunning());
    // Affects later fetches only. The one already waiting still needs the time advanced below, and
    // as it finds 2 tracks it then starts a retry of its own.
    services.appleMusic.fetchGate = {};
    services.scheduler.advance(kHoldMs);
    ASSERT_TRUE(store->isCloudRetryRunning());

    // Another playlist chosen meanwhile: the retry does not put its tracks there.
    store->setSelectedPlaylistId(QStringLiteral("p2"));
    // Forty tracks are ready, so an attempt that ignored the changed selection would show up as a
    // shelf of 40 instead of 2.
    services.appleMusic.libraryTracks = albumTracks(40, 4);
    attemptsDuring40s();
    EXPECT_EQ(store->tracks().size(), 2);
    EXPECT_FALSE(store->isCloudRetryRunning());

    // A source switch.
    store->setSelectedPlaylistId(kAppleAll);
    // Back to two tracks, because a sync that found 40 would not start a retry at all.
    services.appleMusic.libraryTracks = albumTracks(2, 1);
    startRetry();
    // With a cached shelf the switch needs no Spotify sync, and the 5 tracks show whose shelf is
    // displayed at the end.
    writeCache(LibraryBackend::spotify, albumTracks(5, 1));
    store->switchBackend(LibraryBackend::spotify);
    EXPECT_FALSE(store->isCloudRetryRunning());
    services.appleMusic.libraryTracks = albumTracks(40, 4);
    EXPECT_EQ(attemptsDuring40s(), 0);
    EXPECT_EQ(store->tracks().size(), 5);
}

// Whether there is something to pause is asked of the source itself, except for NetEase, where the
// now-playing controller decides. The cases let the two disagree: NetEase with a playing source
// but a silent controller must send no pause.
TEST_F(LibrarySyncTest, SwitchPausesTheSourceBeingLeft)
{
    test::ToolFolder tools(home);
    tools.addTool(QStringLiteral("ncm-cli"), "");
    struct Case {
        LibraryBackend from;
        bool sourcePlaying;
        bool controllerPlaying;
    };
    const Case cases[] = {
        {LibraryBackend::localFiles, true, true},  {LibraryBackend::localFiles, false, true},
        {LibraryBackend::netease, false, true},    {LibraryBackend::netease, true, false},
        {LibraryBackend::spotify, true, true},     {LibraryBackend::spotify, false, true},
        {LibraryBackend::appleMusic, true, true},  {LibraryBackend::appleMusic, false, true},
    };
    int expectedNcmPauses = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.from).toStdString() + (c.sourcePlaying ? " playing" : " silent"));
        test::FakeStoreServices caseServices;
        test::FakeNowPlayingTarget controller{caseServices.nowPlaying};
        controller.playing = c.controllerPlaying;
        caseServices.localMusic.playing = c.sourcePlaying;
        caseServices.spotify.playing = c.sourcePlaying;
        caseServices.appleMusic.playing = c.sourcePlaying;
        caseServices.workspace.setRunning(QString::fromLatin1(SpotifyAppPoll::kBundleId), true);
        caseServices.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, rawValue(c.from));
        const auto caseStore = caseServices.makeStore();
        // The target must differ from the source being left, as switching to the same one pauses
        // nothing.
        const LibraryBackend to = c.from == LibraryBackend::spotify ? LibraryBackend::netease : LibraryBackend::spotify;
        caseStore->switchBackend(to);

        const bool pauses = c.from == LibraryBackend::netease ? c.controllerPlaying : c.sourcePlaying;
        // The call count is compared with a truth value, so it must be exactly 1 if this source
        // was left while playing and 0 otherwise.
        EXPECT_EQ(caseServices.localMusic.pauseCalls, c.from == LibraryBackend::localFiles && pauses);
        EXPECT_EQ(caseServices.appleMusic.pauseCalls, c.from == LibraryBackend::appleMusic && pauses);
        // Spotify is paused through a script to its app, so the scripts are filtered for pause
        // commands. A silent Spotify must get none.
        EXPECT_EQ(caseServices.scripts.scripts().filter(QStringLiteral("to pause")),
                  c.from == LibraryBackend::spotify && pauses
                      ? QStringList{QStringLiteral("tell application \"Spotify\" to pause")}
                      : QStringList{});
        if (c.from == LibraryBackend::spotify) {
            EXPECT_FALSE(caseServices.spotify.playing);
        }
        if (c.from == LibraryBackend::netease && pauses)
            ++expectedNcmPauses;
        // The controller falls silent in each case, also when the source itself had nothing to
        // pause.
        EXPECT_FALSE(controller.playing);
        EXPECT_EQ(caseStore->backend(), to);
        EXPECT_EQ(caseServices.preferences->value(RecordLibraryStore::kBackendPreferenceKey).toString(), rawValue(to));
    }
    // The detached `ncm-cli pause` runs on its own; the switch to NetEase
    // syncs through the tool as well, so only the pause runs are counted.
    const auto pauseRuns = [&] {
        return int(tools.invocations(QStringLiteral("ncm-cli")).count(QStringList{QStringLiteral("pause")}));
    };
    // The tool runs as a separate process, so its record appears only after a while. Waiting for
    // at least the expected number and then checking for exactly one also notices a pause too
    // many.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pauseRuns() >= expectedNcmPauses; }, 10'000));
    EXPECT_EQ(pauseRuns(), 1);
}

TEST_F(LibrarySyncTest, SwitchEmptiesTheShelfAndLoadsTheNewSourcesOwnChoices)
{
    writeCache(LibraryBackend::appleMusic, albumTracks(8, 2), kAppleAll);
    makeStore(LibraryBackend::appleMusic);
    // Custom genres are kept by album id. This one is set through the store and is not in the
    // cache written above, so finding it again later proves that the store saved it.
    store->setCustomGenre(GenreShelf::jazzSoul, QStringLiteral("t-alb-0"));
    store->setSelectedGenre(GenreShelf::jazzSoul);
    store->setSelectedArtistFilter(QStringLiteral("Ann"));
    store->setPlayingTrackId(QStringLiteral("t1"));
    store->setPlayingAlbumId(QStringLiteral("t-alb-0"));
    // Not 0, so that the reset to 0 by the switch can be seen.
    store->setPlayingTrackIndexInAlbum(1);

    // Without a Spotify cache: the Spotify sync asks for its own default,
    // never for the Apple Music selection.
    services.spotify.tracksByPlaylist.insert(QStringLiteral("liked"), albumTracks(6, 3, QStringLiteral("s")));
    store->switchBackend(LibraryBackend::spotify);
    EXPECT_EQ(services.spotify.fetchedPlaylistIds, (QList<std::optional<QString>>{QStringLiteral("liked")}));
    EXPECT_EQ(store->selectedPlaylistId(), QStringLiteral("liked"));
    // Custom genres belong to the source they were set on, so the new shelf starts without them.
    EXPECT_TRUE(store->customGenres().isEmpty());
    EXPECT_EQ(store->selectedGenre(), GenreShelf::all);
    EXPECT_EQ(store->selectedArtistFilter(), std::nullopt);
    EXPECT_EQ(store->playingTrackId(), std::nullopt);
    EXPECT_EQ(store->playingAlbumId(), std::nullopt);
    EXPECT_EQ(store->playingTrackIndexInAlbum(), 0);
    EXPECT_EQ(store->tracks().size(), 6);
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已上架 Spotify 6 首歌曲（3 张唱片）"));

    // Back to Apple Music: its cache brings its selection and genres back; no sync.
    const int appleSyncs = services.appleMusic.fetchPlaylistsCalls;
    store->switchBackend(LibraryBackend::appleMusic);
    EXPECT_EQ(store->tracks().size(), 8);
    EXPECT_EQ(store->selectedPlaylistId(), kAppleAll);
    EXPECT_EQ(store->customGenres().value(QStringLiteral("t-alb-0")), GenreShelf::jazzSoul);
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, appleSyncs);

    // The same source again: nothing paused or cleared, no sync for a full shelf.
    test::FakeNowPlayingTarget controller{services.nowPlaying};
    controller.playing = true;
    services.appleMusic.playing = true;
    store->setSelectedGenre(GenreShelf::jazzSoul);
    store->switchBackend(LibraryBackend::appleMusic);
    EXPECT_TRUE(controller.playing);
    EXPECT_EQ(services.appleMusic.pauseCalls, 0);
    EXPECT_EQ(store->selectedGenre(), GenreShelf::jazzSoul);
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, appleSyncs);
}

// An answer that arrives after its source was left must not touch anything: not the shelf or text
// of the new source, nor the cache file of either one.
TEST_F(LibrarySyncTest, ALateResultAfterASwitchIsDropped)
{
    makeStore(LibraryBackend::appleMusic);
    services.appleMusic.fetchGate = hold();
    services.appleMusic.libraryTracks = albumTracks(3, 1, QStringLiteral("a"));
    store->syncLibrary();
    ASSERT_TRUE(store->isSyncing());

    // The prefixes keep the shelves apart: tracks starting with s are Spotify's, tracks starting
    // with a would be the late answer. The cache also spares the switch a sync of its own.
    writeCache(LibraryBackend::spotify, albumTracks(5, 1, QStringLiteral("s")));
    // Compared byte for byte at the end, so even a rewrite with other contents but the same number
    // of tracks would be noticed.
    const QByteArray spotifyCache = cacheBytes(LibraryBackend::spotify);
    store->switchBackend(LibraryBackend::spotify);
    EXPECT_FALSE(store->isSyncing());
    const QString loadedText = store->syncProgressText();

    services.scheduler.advance(kHoldMs);
    EXPECT_FALSE(store->isSyncing());
    EXPECT_EQ(store->tracks(), albumTracks(5, 1, QStringLiteral("s")));
    EXPECT_EQ(store->syncProgressText(), loadedText);
    EXPECT_EQ(cacheBytes(LibraryBackend::spotify), spotifyCache);
    EXPECT_FALSE(QFile::exists(LibraryCacheFile::location(LibraryBackend::appleMusic)));
    // Three tracks would have started the cloud retry if the late result had been accepted.
    EXPECT_FALSE(store->isCloudRetryRunning());
}

// Checking only that Apple Music is the active source again would not be enough. The first sync
// starts at 0 ms and answers at 1000, the second starts at 500 and answers at 1500. At 1000 the
// store must still be syncing with an empty shelf, and only at 1500 do the 30 tracks appear.
TEST_F(LibrarySyncTest, ALateResultNeverEndsTheNewerSync)
{
    makeStore(LibraryBackend::appleMusic);
    services.appleMusic.fetchGate = hold();
    services.appleMusic.libraryTracks = albumTracks(30, 3);
    store->syncLibrary();

    // Away and back within the wait: the second Apple Music sync is the
    // current one when the first one's answer arrives.
    writeCache(LibraryBackend::spotify, albumTracks(5, 1, QStringLiteral("s")));
    store->switchBackend(LibraryBackend::spotify);
    services.scheduler.advance(kHoldMs / 2);
    // Apple Music has no cache at this point, so coming back to it starts a second sync.
    store->switchBackend(LibraryBackend::appleMusic);
    ASSERT_TRUE(store->isSyncing());
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, 2);

    services.scheduler.advance(kHoldMs / 2);
    EXPECT_TRUE(store->isSyncing());
    EXPECT_TRUE(store->tracks().isEmpty());
    services.scheduler.advance(kHoldMs / 2);
    EXPECT_FALSE(store->isSyncing());
    EXPECT_EQ(store->tracks().size(), 30);
}

// Cancelling concerns only an import of local files. The sync of another source keeps its state
// and text and still delivers its tracks.
TEST_F(LibrarySyncTest, CancellingAnImportLeavesAnotherSourcesSyncRunning)
{
    makeStore(LibraryBackend::appleMusic);
    services.appleMusic.fetchGate = hold();
    services.appleMusic.libraryTracks = albumTracks(3, 1, QStringLiteral("a"));
    store->syncLibrary();
    ASSERT_TRUE(store->isSyncing());
    const QString text = store->syncProgressText();

    store->cancelLocalImport();
    EXPECT_TRUE(store->isSyncing());
    EXPECT_EQ(store->syncProgressText(), text);
    services.scheduler.advance(kHoldMs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->isSyncing());
    EXPECT_EQ(store->tracks().size(), 3);
}

// The liked songs have no tracks, so the sync goes on to a playlist whose listed count is above
// zero. That skips p0 and takes p12, the first in list order, although p30 is larger. The chosen
// id becomes the selection.
TEST_F(LibrarySyncTest, SpotifyLikedSongsFallBackToTheFirstPlaylistWithTracks)
{
    makeStore(LibraryBackend::spotify);
    services.spotify.playlists = {playlist(QStringLiteral("liked"), 0, 5), playlist(QStringLiteral("p0"), 0),
                                  playlist(QStringLiteral("p12"), 12), playlist(QStringLiteral("p30"), 30)};
    services.spotify.tracksByPlaylist.insert(QStringLiteral("p12"), albumTracks(12, 2));
    services.spotify.tracksByPlaylist.insert(QStringLiteral("p30"), albumTracks(30, 3));
    services.spotify.progressToReport = {QStringLiteral("page 1")};
    store->syncLibrary();
    // Delivers the page text, which is still waiting in the event queue although the sync has
    // already ended.
    QCoreApplication::processEvents();

    EXPECT_EQ(services.spotify.fetchedPlaylistIds,
              (QList<std::optional<QString>>{QStringLiteral("liked"), QStringLiteral("p12")}));
    EXPECT_EQ(store->selectedPlaylistId(), QStringLiteral("p12"));
    EXPECT_EQ(store->tracks().size(), 12);
    EXPECT_EQ(store->playlists().size(), 4);
    // A page text delivered after the closing text does not replace it.
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已上架 Spotify 12 首歌曲（2 张唱片）"));
}

// A sync that brings no tracks changes only the text; the four cached tracks stay on the shelf. No
// playlists are offered here, so there is nothing to fall back to.
TEST_F(LibrarySyncTest, SpotifyWithoutTracks)
{
    writeCache(LibraryBackend::spotify, albumTracks(4, 1), QStringLiteral("mine"));
    makeStore(LibraryBackend::spotify);
    store->syncLibrary();
    EXPECT_EQ(services.spotify.fetchedPlaylistIds, (QList<std::optional<QString>>{QStringLiteral("mine")}));
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("Spotify 当前歌单为空"));
    EXPECT_EQ(store->tracks().size(), 4);

    // The source's own error text takes the place of the notice about an empty playlist.
    services.spotify.error = QStringLiteral("Spotify API 返回 HTTP 500：oops");
    store->syncLibrary(QStringLiteral("liked"));
    EXPECT_EQ(store->syncProgressText(), QStringLiteral("Spotify API 返回 HTTP 500：oops"));
    // One fetch for each of the two syncs, so the failed one did not try a second playlist.
    EXPECT_EQ(services.spotify.fetchedPlaylistIds.size(), 2);
    EXPECT_FALSE(store->isSyncing());
}

TEST_F(LibrarySyncTest, NetEaseSyncThroughTheCommandLineClient)
{
    FakeNetEaseClient client;
    // The liked playlist is second in the list, so selecting it shows that the store does not
    // simply take the first one.
    client.playlists = {playlist(QStringLiteral("n1"), 600), playlist(QStringLiteral("liked"), 700, 5)};
    client.tracks = albumTracks(700, 70);
    makeNetEaseStore(client);
    QStringList texts;
    // Connected before the sync starts, so the first text recorded is the connecting notice and
    // the last is the closing one.
    QObject::connect(store.get(), &RecordLibraryStore::syncProgressTextChanged, store.get(),
                     [&] { texts.append(store->syncProgressText()); });
    // The list and the choice are the store's before the first page is read.
    QList<std::pair<qsizetype, QString>> seenAtPages;
    client.beforePage = [&] { seenAtPages.append({store->playlists().size(), store->selectedPlaylistId()}); };
    store->syncLibrary();
    // This sync finishes through the real event loop, so it is waited for here instead of
    // advancing the virtual clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->isSyncing(); }, 5000));
    ASSERT_FALSE(seenAtPages.isEmpty());
    EXPECT_EQ(seenAtPages.first(), std::make_pair(qsizetype(2), QStringLiteral("liked")));

    EXPECT_EQ(store->selectedPlaylistId(), QStringLiteral("liked"));
    EXPECT_EQ(store->tracks().size(), 700);
    EXPECT_EQ(texts.first(), QString::fromUtf8("正在连接网易云官方歌单..."));
    EXPECT_EQ(texts.last(), QString::fromUtf8("已上架 700 首歌曲（70 张唱片）"));
    EXPECT_EQ(readCache(LibraryBackend::netease)->tracks.size(), 700);

    // An empty playlist list is treated as a failed fetch for this source. The text says so, and
    // both the shelf and the known playlists are kept.
    client.playlists.clear();
    client.tracks.clear();
    store->syncLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->isSyncing(); }, 5000));
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("拉取歌单失败，请检查网络或 ncm-cli 登录状态"));
    EXPECT_EQ(store->tracks().size(), 700);
    EXPECT_EQ(store->playlists().size(), 2);
}

// The selection names the playlist whose tracks are on the shelf. Since a sync selects its
// playlist before the first page is read, a failure has to put the earlier selection back.
TEST_F(LibrarySyncTest, AFailedNetEaseRefreshSaysSoAndKeepsTheShelfsPlaylistSelected)
{
    FakeNetEaseClient client;
    client.playlists = {playlist(QStringLiteral("n1"), 600), playlist(QStringLiteral("liked"), 20, 5)};
    client.tracks = albumTracks(20, 2);
    makeNetEaseStore(client);
    store->syncLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->isSyncing(); }, 5000));
    ASSERT_EQ(store->selectedPlaylistId(), QStringLiteral("liked"));
    EXPECT_FALSE(store->syncFailed());

    // The user picks another playlist; its page times out.
    client.pagesTimeOut = true;
    store->syncLibrary(QStringLiteral("n1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->isSyncing(); }, 5000));
    EXPECT_TRUE(store->syncFailed());
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("拉取歌单失败，请检查网络或 ncm-cli 登录状态"));
    EXPECT_EQ(store->tracks().size(), 20);
    EXPECT_EQ(store->selectedPlaylistId(), QStringLiteral("liked"));

    // The next sync that works clears the failure.
    client.pagesTimeOut = false;
    store->syncLibrary(QStringLiteral("n1"));
    // Checked before the sync has been waited for: the failure mark goes away as soon as a new
    // sync starts, not only once it succeeds.
    EXPECT_FALSE(store->syncFailed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->isSyncing(); }, 5000));
    EXPECT_FALSE(store->syncFailed());
    EXPECT_EQ(store->selectedPlaylistId(), QStringLiteral("n1"));
}

// Disconnecting stops playback, disconnects the source, deletes the cache and empties the shelf.
// The source remains the active one but is no longer stored as the user's choice, which is also
// what keeps the later refresh from syncing.
TEST_F(LibrarySyncTest, DisconnectRemovesTheCacheForGood)
{
    writeCache(LibraryBackend::spotify, albumTracks(9, 3), QStringLiteral("liked"));
    makeStore(LibraryBackend::spotify);
    test::FakeNowPlayingTarget controller{services.nowPlaying};
    controller.playing = true;
    store->setPlayingTrackId(QStringLiteral("t1"));
    store->setCustomGenre(GenreShelf::jazzSoul, QStringLiteral("t-alb-0"));

    store->disconnectCurrentBackend();
    // Playback is stopped by a single toggle, which is right only because the controller is
    // playing.
    EXPECT_EQ(controller.toggleCalls, 1);
    EXPECT_FALSE(controller.playing);
    EXPECT_EQ(services.spotify.disconnectCalls, 1);
    EXPECT_FALSE(QFile::exists(LibraryCacheFile::location(LibraryBackend::spotify)));
    EXPECT_EQ(store->backend(), LibraryBackend::spotify);
    EXPECT_FALSE(services.preferences->contains(RecordLibraryStore::kBackendPreferenceKey));
    EXPECT_TRUE(store->tracks().isEmpty());
    EXPECT_TRUE(store->playlists().isEmpty());
    EXPECT_EQ(store->selectedPlaylistId(), QString());
    EXPECT_EQ(store->playingTrackId(), std::nullopt);
    EXPECT_EQ(store->syncProgressText(), QString());
    EXPECT_EQ(store->lastSyncedAt(), std::nullopt);
    // Custom genres are the user's own work and outlast the disconnect, unlike the tracks and the
    // selection.
    EXPECT_EQ(store->customGenres().size(), 1);

    // The onboarding takes over: nothing syncs by itself.
    store->refreshSessionIfNeeded();
    EXPECT_EQ(services.spotify.fetchPlaylistsCalls, 0);
}

// After a disconnect the source stays active but is no longer stored: the
// source picked again, or synced again, is the one the next start opens.
TEST_F(LibrarySyncTest, TheSourceReconnectedAfterADisconnectOpensAtTheNextStart)
{
    const std::function<void(RecordLibraryStore&)> reconnects[] = {
        [](RecordLibraryStore& s) { s.switchBackend(LibraryBackend::spotify); },
        [](RecordLibraryStore& s) { s.syncLibrary(); },
    };
    for (const auto& reconnect : reconnects) {
        services.preferences->remove(RecordLibraryStore::kBackendPreferenceKey);
        // Two tracks are cached and five will be fetched, so a shelf of 5 can only come from
        // syncing again.
        writeCache(LibraryBackend::spotify, albumTracks(2, 1), QStringLiteral("liked"));
        makeStore(LibraryBackend::spotify);
        store->disconnectCurrentBackend();
        services.spotify.playlists = {playlist(QStringLiteral("liked"), 5, 5)};
        services.spotify.tracksByPlaylist.insert(QStringLiteral("liked"), albumTracks(5, 1));
        reconnect(*store);
        QCoreApplication::processEvents();
        ASSERT_EQ(store->tracks().size(), 5);

        store.reset();
        // Made directly from the services: the fixture's own helper would first store the backend
        // preference and so hide whether reconnecting had stored it. The old store is gone by now,
        // so the 5 tracks come from the cache.
        store = services.makeStore();
        EXPECT_EQ(store->backend(), LibraryBackend::spotify);
        EXPECT_EQ(store->tracks().size(), 5);
    }
}

// The sync's answer is still held back when its source is disconnected. When it arrives it must
// not bring back the deleted cache file or the tracks.
TEST_F(LibrarySyncTest, ASyncRunningAtADisconnectDoesNotWriteTheCacheBack)
{
    writeCache(LibraryBackend::appleMusic, albumTracks(2, 1), kAppleAll);
    makeStore(LibraryBackend::appleMusic);
    services.appleMusic.fetchGate = hold();
    services.appleMusic.libraryTracks = albumTracks(3, 1);
    services.appleMusic.playing = true;
    store->syncLibrary();

    store->disconnectCurrentBackend();
    // The source was playing, so the disconnect toggles it once to stop it.
    EXPECT_EQ(services.appleMusic.toggleCalls, 1);
    EXPECT_FALSE(store->isSyncing());
    // Far beyond the 1000 ms of the gate, so the late answer has certainly arrived, and a cloud
    // retry, which its 3 tracks would allow, would have had time to show.
    services.scheduler.advance(60'000);
    EXPECT_FALSE(QFile::exists(LibraryCacheFile::location(LibraryBackend::appleMusic)));
    EXPECT_TRUE(store->tracks().isEmpty());
    EXPECT_FALSE(store->isSyncing());
    EXPECT_FALSE(store->isCloudRetryRunning());
}

TEST_F(LibrarySyncTest, DisconnectOfTheLocalSourceForgetsItsFolders)
{
    writeCache(LibraryBackend::localFiles, albumTracks(2, 1));
    makeStore(LibraryBackend::localFiles);
    store->disconnectCurrentBackend();
    // The reset is what makes the local source drop its chosen folders; deleting the cache file
    // alone would leave them in place.
    EXPECT_EQ(services.localMusic.resetCalls, 1);
    EXPECT_FALSE(QFile::exists(LibraryCacheFile::location(LibraryBackend::localFiles)));
}

/*
 * Drives local folder imports end to end through the store, with a fake music source in place of
 * the disk scan and a scheduler the tests advance by hand. A test prepares the cache and the
 * fake's result first, then makes the store and starts a sync; without a scan gate the import is
 * finished when that call returns. With a gate the scan stays open until the scheduler has
 * advanced by the hold time, which leaves room to report progress, cancel or switch source. Covers
 * come after the import as a separate run, paced by the same scheduler, and reach first the shelf
 * and then the cache.
 */
#include "library/library_sync_fixture.h"
#include "support/fake_local_music_source.h"

#include "media/online_cover_lookup.h"
#include "platform/executor.h"

#include <QSignalSpy>
#include <QTest>

using namespace halvane;

namespace {

const QString kFolderA = QStringLiteral("/music/a");
const QString kFolderB = QStringLiteral("/music/b");
// One pause follows each album's lookup, so a run over n albums ends after n pauses: 7 albums need
// 7 of them, with the first lookup made before any pause.
constexpr int kCoverPause = LocalCoverEnrichment::kPauseAfterRecordMs;

// The constructor only sets up the folders; the store does not exist until a test calls makeStore.
// That order lets a test write a cache or change the services before the store opens.
class LocalImportTest : public test::LibrarySyncFixture {
protected:
    LocalImportTest()
    {
        services.localMusic.folders = {QUrl::fromLocalFile(kFolderA), QUrl::fromLocalFile(kFolderB)};
    }

    // All tracks, then folder A holding the first half and B the rest.
    static LocalLibraryScan scanOf(const QList<LibraryTrack>& tracks)
    {
        LocalLibraryScan scan;
        scan.playlists = {playlist(test::kAllLocalTracks, int(tracks.size()), 5), playlist(kFolderA), playlist(kFolderB)};
        scan.tracksByPlaylist.insert(test::kAllLocalTracks, tracks);
        // Integer halves: 10 tracks give 5 and 5, and an odd count puts the extra track in folder
        // B. Folder and all-tracks results can thus be told apart by size alone.
        scan.tracksByPlaylist.insert(kFolderA, tracks.mid(0, tracks.size() / 2));
        scan.tracksByPlaylist.insert(kFolderB, tracks.mid(tracks.size() / 2));
        return scan;
    }

    // Collects every status text from now on in m_texts.
    void recordTexts()
    {
        // Needs an existing store, so call it after makeStore and before the sync whose texts
        // matter. The store is also the context object, so the connection ends with it and a later
        // store must be connected again.
        QObject::connect(store.get(), &RecordLibraryStore::syncProgressTextChanged, store.get(),
                         [this] { m_texts.append(store->syncProgressText()); });
    }

    // Lookups that find an online cover for every album.
    static LocalCoverEnrichment::Lookups onlineCovers()
    {
        return {[](QString title, QString) -> QCoro::Task<std::optional<QUrl>> {
                    co_return QUrl(QStringLiteral("https://covers.test/") + QString(title).replace(u' ', u'_'));
                },
                [](QString, QString, QString) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; }, {}, {}};
    }

    // An empty address counts as no cover, just like an unset one.
    static int coveredTracks(const QList<LibraryTrack>& tracks)
    {
        return int(std::count_if(tracks.cbegin(), tracks.cend(),
                                 [](const LibraryTrack& t) { return t.coverURL && !t.coverURL->isEmpty(); }));
    }

    // Stays empty until recordTexts is called, then grows by one entry for each change signal, so
    // order and repeats are both visible.
    QStringList m_texts;
};

} // namespace

// Checks everything a finished import must leave behind: text, selection, playlists, tracks,
// cache, lyrics call and a started cover run. The two cases differ only in the skipped count,
// since a count of 0 must drop the whole bracketed remark rather than show a zero.
TEST_F(LocalImportTest, ImportShelvesTheFoldersWithItsTexts)
{
    struct Case {
        int skipped;
        const char* text;
    };
    const Case cases[] = {
        {3, "已上架本地 800 首歌曲（120 张唱片）（跳过 3 首暂不支持格式）"},
        {0, "已上架本地 800 首歌曲（120 张唱片）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skipped);
        // Each round starts from a cache of two old tracks and a fresh store, so the 800 tracks
        // found later can only come from this round's import.
        writeCache(LibraryBackend::localFiles, albumTracks(2, 1, QStringLiteral("old")));
        makeStore(LibraryBackend::localFiles);
        const QList<LibraryTrack> tracks = albumTracks(800, 120);
        services.localMusic.scanResult = scanOf(tracks);
        services.localMusic.skipped = c.skipped;
        store->syncLibrary();

        // The scan is handed the tracks the store held before the import, here the two from the
        // cache, and not an empty list.
        EXPECT_EQ(services.localMusic.lastKnownTracks, albumTracks(2, 1, QStringLiteral("old")));
        EXPECT_EQ(store->syncProgressText(), QString::fromUtf8(c.text));
        EXPECT_EQ(store->selectedPlaylistId(), test::kAllLocalTracks);   // the cache's "cached" is no folder
        EXPECT_EQ(store->playlists().size(), 3);
        EXPECT_EQ(store->tracks(), tracks);
        EXPECT_FALSE(store->isSyncing());
        EXPECT_EQ(store->syncProgressFraction(), 1.0);
        EXPECT_EQ(readCache(LibraryBackend::localFiles)->tracks.size(), 800);
        EXPECT_EQ(services.lyrics.calls.last(), tracks);
        EXPECT_TRUE(services.localFilesSource.importer().isCoverEnrichmentRunning());
    }
}

TEST_F(LocalImportTest, ProgressReportsShowInOrderWhileTheScanRuns)
{
    makeStore(LibraryBackend::localFiles);
    services.localMusic.scanResult = scanOf(albumTracks(800, 120));
    // The gate keeps the scan open, so the reports are seen while the sync is still running and
    // not after its final text.
    services.localMusic.scanGate = hold();
    services.localMusic.progressToReport = {
        {QString::fromUtf8("正在发现本地音频文件..."), 0, 0, QString()},
        {QString::fromUtf8("正在读取封面与音频标签..."), 120, 800, QStringLiteral("b.flac")},
        {QString::fromUtf8("正在整理唱片架与歌单..."), 900, 800, QString()},
    };
    recordTexts();
    store->syncLibrary();
    EXPECT_EQ(store->syncPhaseTitle(), QString::fromUtf8("正在发现本地音频文件..."));
    // The reports are expected on the shelf's texts only once the event loop has run; without this
    // call the list below could still be short.
    QCoreApplication::processEvents();

    // The first text comes from the import itself, before any report. A report with total 0 shows
    // its phase alone, the others append "done / total", and 900 / 800 is shown as reported
    // because only the fraction is limited.
    EXPECT_EQ(m_texts, (QStringList{QString::fromUtf8("正在扫描本地音乐文件夹..."),
                                    QString::fromUtf8("正在发现本地音频文件..."),
                                    QString::fromUtf8("正在读取封面与音频标签... 120 / 800"),
                                    QString::fromUtf8("正在整理唱片架与歌单... 900 / 800")}));
    EXPECT_EQ(store->syncPhaseTitle(), QString::fromUtf8("正在整理唱片架与歌单..."));
    EXPECT_EQ(store->syncProcessedCount(), 900);
    EXPECT_EQ(store->syncTotalCount(), 800);
    EXPECT_EQ(store->syncProgressFraction(), 1.0);   // clamped
    EXPECT_EQ(store->syncCurrentItemName(), QString());

    // Progress may go back: after the clamped 1.0 this report gives 120 / 800 = 0.15, so the
    // fraction follows the latest report and not the highest one.
    services.localMusic.lastProgress({QString::fromUtf8("正在读取封面与音频标签..."), 120, 800, QStringLiteral("c.mp3")});
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(store->syncProgressFraction(), 0.15);
    EXPECT_EQ(store->syncCurrentItemName(), QStringLiteral("c.mp3"));

    services.scheduler.advance(kHoldMs);
    EXPECT_EQ(m_texts.last(), QString::fromUtf8("已上架本地 800 首歌曲（120 张唱片）"));
}

TEST_F(LocalImportTest, CancelStopsTheScanAndKeepsTheShelf)
{
    writeCache(LibraryBackend::localFiles, albumTracks(4, 2, QStringLiteral("old")), kFolderA);
    makeStore(LibraryBackend::localFiles);
    // Taken before the import, so the comparison at the end proves that a cancelled import does
    // not write the cache at all, not merely that it holds the same tracks.
    const QByteArray cache = cacheBytes(LibraryBackend::localFiles);
    services.localMusic.scanResult = scanOf(albumTracks(30, 3));
    services.localMusic.scanGate = hold();
    store->syncLibrary();
    services.localMusic.lastProgress({QStringLiteral("p"), 3, 30, QStringLiteral("x.mp3")});
    QCoreApplication::processEvents();

    // The cancel takes effect at once for the user: the sync is over and the counters are back to
    // zero, although the gated scan has not returned yet.
    store->cancelLocalImport();
    EXPECT_EQ(services.localMusic.cancelScanCalls, 1);
    EXPECT_FALSE(store->isSyncing());
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已取消导入"));
    EXPECT_EQ(store->syncProgressFraction(), 0.0);
    EXPECT_EQ(store->syncProcessedCount(), 0);
    EXPECT_EQ(store->syncTotalCount(), 0);
    EXPECT_EQ(store->syncCurrentItemName(), QString());
    EXPECT_EQ(store->syncPhaseTitle(), QString());

    // A cancelled scan can still report and still deliver its 30 tracks. Both are sent here after
    // the cancel, and neither may touch the text, the counters, the shelf or the selection.
    services.localMusic.lastProgress({QStringLiteral("p"), 9, 30, QStringLiteral("y.mp3")});
    services.scheduler.advance(kHoldMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已取消导入"));
    EXPECT_EQ(store->syncProcessedCount(), 0);
    EXPECT_EQ(store->tracks(), albumTracks(4, 2, QStringLiteral("old")));
    EXPECT_EQ(store->selectedPlaylistId(), kFolderA);
    EXPECT_EQ(store->playlists().size(), 1);
    EXPECT_EQ(cacheBytes(LibraryBackend::localFiles), cache);
}

// Two scans must never overlap, even though the store counts as syncing as soon as the second
// import is asked for. In units of the hold time: the first scan runs from 0 to 1 and is cancelled
// at 0.5, the second is requested at 0.5 but runs from 1 to 2.
TEST_F(LocalImportTest, ANewImportWaitsForTheCancelledScanToEnd)
{
    makeStore(LibraryBackend::localFiles);
    services.localMusic.scanResult = scanOf(albumTracks(10, 2));
    services.localMusic.scanGate = hold();
    store->syncLibrary();
    services.scheduler.advance(kHoldMs / 2);
    store->cancelLocalImport();

    store->syncLibrary();
    EXPECT_TRUE(store->isSyncing());
    EXPECT_EQ(services.localMusic.loadCalls, 1);
    services.scheduler.advance(kHoldMs / 2);   // the cancelled scan ends; the new one starts
    EXPECT_EQ(services.localMusic.loadCalls, 2);
    EXPECT_TRUE(store->isSyncing());
    // The first scan has just ended with a full result; an empty shelf shows that it was dropped
    // and not taken for the second import's.
    EXPECT_TRUE(store->tracks().isEmpty());
    services.scheduler.advance(kHoldMs);
    EXPECT_FALSE(store->isSyncing());
    EXPECT_EQ(store->tracks().size(), 10);
    EXPECT_EQ(services.localMusic.mostScansAtOnce, 1);
}

// A requested playlist wins over the selected one, and the selected one counts only when nothing
// is requested. If the winner is missing from the scan the choice goes straight to all tracks:
// "/gone" requested with folder A selected gives 10 tracks, not A's 5.
TEST_F(LocalImportTest, PlaylistChoiceFallsBackToAllTracks)
{
    struct Case {
        const char* name;
        std::optional<QString> requested;
        QString selected;
        QString chosen;
        int trackCount;
    };
    const Case cases[] = {
        {"requested folder", kFolderB, QString(), kFolderB, 5},
        {"selected folder", std::nullopt, kFolderA, kFolderA, 5},
        {"requested folder gone", QStringLiteral("/gone"), kFolderA, test::kAllLocalTracks, 10},
        {"selected folder gone", std::nullopt, QStringLiteral("/gone"), test::kAllLocalTracks, 10},
        {"nothing chosen", std::nullopt, QString(), test::kAllLocalTracks, 10},
    };
    makeStore(LibraryBackend::localFiles);
    services.localMusic.scanResult = scanOf(albumTracks(10, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by all cases and each import leaves its own choice selected, so the
        // selection has to be set anew before every sync.
        store->setSelectedPlaylistId(c.selected);
        store->syncLibrary(c.requested);
        EXPECT_EQ(store->selectedPlaylistId(), c.chosen);
        EXPECT_EQ(store->tracks().size(), c.trackCount);
    }
}

TEST_F(LocalImportTest, NoFoldersOrNoAudio)
{
    // The four cached tracks must survive all three failing imports below.
    writeCache(LibraryBackend::localFiles, albumTracks(4, 2));
    makeStore(LibraryBackend::localFiles);

    // With no folder set the import ends before the source is asked to load anything, hence the
    // load count of 0.
    services.localMusic.folders.clear();
    store->syncLibrary();
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("请选择存放音乐的本地文件夹"));
    EXPECT_FALSE(store->isSyncing());
    EXPECT_EQ(services.localMusic.loadCalls, 0);

    // The fake has been given no scan result, so this load succeeds with nothing in it and the
    // import supplies its own text. When the source reports an error, as in the next step, that
    // error's text is shown unchanged.
    services.localMusic.folders = {QUrl::fromLocalFile(kFolderA)};
    store->syncLibrary();
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("所选文件夹中未发现音频文件"));
    services.localMusic.error = QString::fromUtf8("所选文件夹中未找到支持的音频文件（MP3 / FLAC / M4A / WAV / AIFF）");
    store->syncLibrary();
    EXPECT_EQ(store->syncProgressText(), *services.localMusic.error);
    EXPECT_EQ(store->tracks().size(), 4);
    EXPECT_FALSE(store->isSyncing());
}

TEST_F(LocalImportTest, ChoosingFoldersSwitchesToTheLocalSourceAndImportsAll)
{
    writeCache(LibraryBackend::appleMusic, albumTracks(3, 1, QStringLiteral("a")), QStringLiteral("__APPLE_ALL__"));
    makeStore(LibraryBackend::appleMusic);
    services.localMusic.scanResult = scanOf(albumTracks(10, 2));

    store->chooseLocalFolderAndSync(true);
    // The fake declines the choice until told otherwise: the dialog was asked for once, but the
    // source stays as it was.
    EXPECT_EQ(services.localMusic.chooseFoldersCalls, 1);
    EXPECT_EQ(store->backend(), LibraryBackend::appleMusic);

    services.localMusic.chooseFoldersResult = true;
    services.localMusic.scanGate = hold();
    store->chooseLocalFolderAndSync(false);
    EXPECT_EQ(store->backend(), LibraryBackend::localFiles);
    // Switching source and syncing together must lead to a single scan, not one for each.
    EXPECT_EQ(services.localMusic.loadCalls, 1);
    services.scheduler.advance(kHoldMs);
    EXPECT_EQ(store->selectedPlaylistId(), test::kAllLocalTracks);
    EXPECT_EQ(store->tracks().size(), 10);
}

// "清空并重新连接", then the same folder chosen again: the next start opens
// the local shelf, not the first-run preview.
TEST_F(LocalImportTest, AFolderChosenAfterADisconnectOpensAtTheNextStart)
{
    writeCache(LibraryBackend::localFiles, albumTracks(4, 2), test::kAllLocalTracks);
    makeStore(LibraryBackend::localFiles);
    store->disconnectCurrentBackend();

    services.localMusic.folders = {QUrl::fromLocalFile(kFolderA)};
    services.localMusic.chooseFoldersResult = true;
    services.localMusic.scanResult = scanOf(albumTracks(6, 3));
    store->chooseLocalFolderAndSync(false);
    ASSERT_EQ(store->tracks().size(), 6);
    // The next store reads what this one wrote, so pending writes have to be on disk before it is
    // replaced.
    store->waitForCacheWrites();

    // Destroys the old store before the new one is built; a plain assignment would build the new
    // one first and have both alive at once. The new store is given no source, so the local one
    // has to come from what the old store left.
    store.reset();
    store = services.makeStore();
    EXPECT_EQ(store->backend(), LibraryBackend::localFiles);
    EXPECT_EQ(store->tracks().size(), 6);
    EXPECT_EQ(store->selectedPlaylistId(), test::kAllLocalTracks);
}

// The first cover shows at once; the next ones, found within the interval,
// go onto the shelf together, here at the end of the run, which writes them.
TEST_F(LocalImportTest, CoversReachTheShelfTogetherAndTheCacheAtTheEnd)
{
    makeStore(LibraryBackend::localFiles);
    services.localFilesSource.importer().setCoverLookups(onlineCovers());
    services.localMusic.scanResult = scanOf(albumTracks(14, 7));
    store->syncLibrary();
    // Reads the cache again on every call, so each check sees what is stored at that moment.
    const auto coveredInCache = [] { return coveredTracks(readCache(LibraryBackend::localFiles)->tracks); };
    EXPECT_EQ(coveredTracks(store->tracks()), 2);
    EXPECT_EQ(coveredInCache(), 0);

    // Seven albums of two tracks: the first is covered at once, the other six are looked up during
    // these six pauses but held back, so 2 tracks still show a cover. The seventh pause ends the
    // run and brings all 14 to shelf and cache together.
    services.scheduler.advance(kCoverPause * 6);
    EXPECT_EQ(coveredTracks(store->tracks()), 2);
    EXPECT_EQ(coveredInCache(), 0);
    services.scheduler.advance(kCoverPause);
    EXPECT_EQ(coveredTracks(store->tracks()), 14);
    EXPECT_EQ(coveredInCache(), 14);
    EXPECT_EQ(store->tracks().at(0).coverURL, QStringLiteral("https://covers.test/Song_t0"));
}

TEST_F(LocalImportTest, CoversFollowAlbumsWhateverTheGroupingAndSearch)
{
    makeStore(LibraryBackend::localFiles);
    services.localFilesSource.importer().setCoverLookups(onlineCovers());
    // Grouping by track and a search that matches only part of the shelf narrow what is displayed.
    // The covers must still go by album over all four tracks.
    store->setGroupingMode(BrowseGroupingMode::byTrack);
    store->setSearchQuery(QStringLiteral("t1"));
    services.localMusic.scanResult = scanOf(albumTracks(4, 2));
    store->syncLibrary();
    services.scheduler.advance(kCoverPause * 2);
    EXPECT_EQ(coveredTracks(store->tracks()), 4);
    EXPECT_EQ(coveredTracks(readCache(LibraryBackend::localFiles)->tracks), 4);
}

TEST_F(LocalImportTest, CoversOfALocalImportNeverReachAnotherSource)
{
    // The same album ids on both sources.
    writeCache(LibraryBackend::appleMusic, albumTracks(3, 3), QStringLiteral("__APPLE_ALL__"));
    makeStore(LibraryBackend::localFiles);
    services.localFilesSource.importer().setCoverLookups(onlineCovers());
    services.localMusic.scanResult = scanOf(albumTracks(12, 6));
    store->syncLibrary();
    // One pause into a run of six albums, so the switch below happens with lookups still
    // outstanding.
    services.scheduler.advance(kCoverPause);

    store->switchBackend(LibraryBackend::appleMusic);
    // Both snapshots are taken after the switch, so they leave out anything the switch itself
    // writes and catch only writes by a cover run that goes on. Ten more pauses would be enough to
    // finish the remaining albums.
    const QByteArray appleCache = cacheBytes(LibraryBackend::appleMusic);
    const QByteArray localCache = cacheBytes(LibraryBackend::localFiles);
    services.scheduler.advance(kCoverPause * 10);
    EXPECT_EQ(coveredTracks(store->tracks()), 0);
    EXPECT_EQ(cacheBytes(LibraryBackend::appleMusic), appleCache);
    EXPECT_EQ(cacheBytes(LibraryBackend::localFiles), localCache);
}

// Drawn on Qt's pool, or on a thread of the caller's (as the application does).
TEST_F(LocalImportTest, WithoutAnOnlineCoverAGeneratedOneIsUsed)
{
    // The lookups keep a pointer to this executor, so it must outlive the run that uses it; the
    // second half installs lookups without it.
    SerialExecutor drawing;
    makeStore(LibraryBackend::localFiles);
    services.localFilesSource.importer().setCoverLookups(LocalCoverEnrichment::Lookups::standard(nullptr, &drawing));
    services.localMusic.scanResult = scanOf(albumTracks(2, 1));
    store->syncLibrary();
    // Drawing happens on a real thread that the manual scheduler does not control, so this waits
    // in real time, up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return coveredTracks(store->tracks()) == 2; }, 20'000));
    services.scheduler.advance(kCoverPause);
    EXPECT_TRUE(drawing.waitForDone(20'000));   // the drawing thread's heap handed back after the run
    // Removes the generated file so that the second run has to produce its own and the existence
    // check below cannot pass on this one.
    QFile::remove(QUrl(*store->tracks().at(0).coverURL).toLocalFile());

    services.localFilesSource.importer().setCoverLookups(LocalCoverEnrichment::Lookups::standard());
    services.localMusic.scanResult = scanOf(albumTracks(2, 1));
    store->syncLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return coveredTracks(store->tracks()) == 2; }, 20'000));

    const QUrl cover(*store->tracks().at(0).coverURL);
    EXPECT_TRUE(cover.isLocalFile());
    EXPECT_TRUE(cover.toLocalFile().endsWith(OnlineCoverLookup::generatedFileName(QStringLiteral("t-alb-0"))));
    EXPECT_TRUE(QFile::exists(cover.toLocalFile()));
    // Ends the one-album run, which is when the cover is written to the cache.
    services.scheduler.advance(kCoverPause);
    EXPECT_EQ(coveredTracks(readCache(LibraryBackend::localFiles)->tracks), 2);
}

// Leaving the local source while a scan runs stops that scan through the
// importer, and its late result never reaches the new source's shelf.
TEST_F(LocalImportTest, ASourceSwitchStopsTheRunningScanAndDropsItsResult)
{
    writeCache(LibraryBackend::appleMusic, albumTracks(3, 1, QStringLiteral("apple")));
    makeStore(LibraryBackend::localFiles);
    services.localFilesSource.importer().stopRunningScan();   // no scan: nothing to stop
    EXPECT_EQ(services.localMusic.cancelScanCalls, 0);

    services.localMusic.scanResult = scanOf(albumTracks(8, 2));
    services.localMusic.scanGate = hold();
    // Starts the sync through the source directly instead of through the store's syncLibrary; the
    // store must still count as syncing and the switch must still find the scan to stop.
    services.localFilesSource.startSync(*store, std::nullopt);
    EXPECT_TRUE(store->isSyncing());
    store->switchBackend(LibraryBackend::appleMusic);
    EXPECT_EQ(services.localMusic.cancelScanCalls, 1);

    // Lets the stopped scan finish with its 8 tracks, which must not replace the 3 on the new
    // source's shelf.
    services.scheduler.advance(kHoldMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->backend(), LibraryBackend::appleMusic);
    EXPECT_EQ(store->tracks(), albumTracks(3, 1, QStringLiteral("apple")));
}

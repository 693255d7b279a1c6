#include "sources/local/local_library_importer.h"

#include "media/cover_image_loader.h"
#include "media/cover_test_images.h"
#include "sources/local/fake_local_import_host.h"
#include "support/fake_local_music_source.h"
#include "support/fake_web_server.h"
#include "support/manual_scheduler.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

const QString kFolder = QStringLiteral("/music/a");
constexpr int kHoldMs = 1000;

// The importer on a fake shelf: what it asks of the store, seen directly.
class LocalLibraryImporterTest : public ::testing::Test {
protected:
    LocalLibraryImporterTest()
    {
        music.folders = {QUrl::fromLocalFile(QStringLiteral("/music"))};
        importer.setCoverLookups(noCovers());
    }

    static QList<LibraryTrack> albumTracks(int count, int albums)
    {
        QList<LibraryTrack> tracks;
        for (int i = 0; i < count; ++i) {
            LibraryTrack t;
            t.id = QStringLiteral("t") + QString::number(i);
            t.title = QStringLiteral("Song ") + t.id;
            t.artist = QStringLiteral("Ann");
            t.albumId = QStringLiteral("alb-") + QString::number(int(qint64(i) * albums / count));
            t.albumName = QStringLiteral("Album ") + t.albumId;
            t.genre = GenreShelf::rock;
            tracks.append(t);
        }
        return tracks;
    }

    // All tracks, and one folder holding the first half.
    static LocalLibraryScan scanOf(const QList<LibraryTrack>& tracks)
    {
        LocalLibraryScan scan;
        scan.playlists = {{test::kAllLocalTracks, 0, QStringLiteral("all"), int(tracks.size()), 5, std::nullopt},
                          {kFolder, 0, QStringLiteral("a"), 0, 0, std::nullopt}};
        scan.tracksByPlaylist.insert(test::kAllLocalTracks, tracks);
        scan.tracksByPlaylist.insert(kFolder, tracks.mid(0, tracks.size() / 2));
        return scan;
    }

    static LocalCoverEnrichment::Lookups noCovers()
    {
        return {[](QString, QString) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; },
                [](QString, QString, QString) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; },
                {}, {}};
    }

    // Lookups that find an online cover for every album.
    static LocalCoverEnrichment::Lookups onlineCovers()
    {
        return {[](QString title, QString) -> QCoro::Task<std::optional<QUrl>> {
                    co_return QUrl(QStringLiteral("https://covers.test/") + QString(title).replace(u' ', u'_'));
                },
                [](QString, QString, QString) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; }, {}, {}};
    }

    std::function<QCoro::Task<>()> hold()
    {
        return [this] { return scheduler.sleep(kHoldMs); };
    }

    test::ManualScheduler scheduler;
    test::FakeLocalMusicSource music;
    test::FakeLocalImportHost host;
    LocalLibraryImporter importer{host, music, scheduler};
};

} // namespace

// An import is one sync of the host: the scan's playlists, the requested
// folder (else all tracks when it is gone) and its tracks on the shelf.
TEST_F(LocalLibraryImporterTest, AnImportShelvesTheChosenFolderOfTheScan)
{
    struct Case {
        const char* name;
        std::optional<QString> requested;
        QString chosen;
        int tracks;
    };
    const Case cases[] = {
        {"folder", kFolder, kFolder, 3},
        {"gone folder", QStringLiteral("/gone"), test::kAllLocalTracks, 6},
        {"nothing asked", std::nullopt, test::kAllLocalTracks, 6},
    };
    music.scanResult = scanOf(albumTracks(6, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.selected.clear();
        importer.startImport(c.requested);
        EXPECT_FALSE(host.syncing);
        EXPECT_EQ(host.selected, c.chosen);
        EXPECT_EQ(host.playlists.size(), 2);
        EXPECT_EQ(host.shelved.size(), c.tracks);
        EXPECT_EQ(host.progress.fraction, 1.0);
        EXPECT_EQ(host.text(), QStringLiteral("已上架本地 %1 首歌曲（0 张唱片）").arg(c.tracks));
    }
}

// Cancelling stops the scan, clears the progress and drops the scan's late
// result; with another source active, a cancel changes nothing.
TEST_F(LocalLibraryImporterTest, CancelStopsTheScanOnlyOnTheLocalSource)
{
    music.scanResult = scanOf(albumTracks(6, 2));
    music.scanGate = hold();
    importer.startImport(std::nullopt);
    music.lastProgress({QStringLiteral("p"), 3, 6, QStringLiteral("x.mp3")});
    QCoreApplication::processEvents();
    EXPECT_EQ(host.progress.processedCount, 3);

    host.localActive = false;
    importer.cancelImport();
    EXPECT_TRUE(host.syncing);
    EXPECT_EQ(music.cancelScanCalls, 0);

    host.localActive = true;
    importer.cancelImport();
    EXPECT_FALSE(host.syncing);
    EXPECT_EQ(music.cancelScanCalls, 1);
    EXPECT_EQ(host.text(), QString::fromUtf8("已取消导入"));
    EXPECT_EQ(host.progress.processedCount, 0);
    EXPECT_EQ(host.progress.phaseTitle, QString());

    music.lastProgress({QStringLiteral("p"), 5, 6, QStringLiteral("y.mp3")});
    scheduler.advance(kHoldMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.progress.processedCount, 0);
    EXPECT_TRUE(host.shelved.isEmpty());
}

// The host ending the sync (a switch or a disconnect) stops the running
// scan; a scan that has ended is not stopped again.
TEST_F(LocalLibraryImporterTest, TheHostAbandoningTheSyncStopsTheScan)
{
    music.scanResult = scanOf(albumTracks(6, 2));
    importer.startImport(std::nullopt);
    host.abandonRunningSync();
    EXPECT_EQ(music.cancelScanCalls, 0);

    music.scanGate = hold();
    importer.startImport(std::nullopt);
    host.abandonRunningSync();
    EXPECT_EQ(music.cancelScanCalls, 1);
    scheduler.advance(kHoldMs);
    EXPECT_EQ(host.shelved.size(), 6);   // from the first import only
    EXPECT_EQ(music.loadCalls, 2);
}

// Each accepted choice makes the local source the chosen one (a switch,
// which stores the choice also when the source is active) and syncs all
// tracks; a dismissed choice does nothing.
TEST_F(LocalLibraryImporterTest, ChoosingFoldersSyncsAllTracksOfTheLocalSource)
{
    host.localActive = false;
    importer.chooseFolderAndSync(true);
    EXPECT_EQ(host.switches, 0);
    EXPECT_TRUE(host.syncRequests.isEmpty());

    music.chooseFoldersResult = true;
    importer.chooseFolderAndSync(false);
    importer.chooseFolderAndSync(false);
    EXPECT_EQ(host.switches, 2);
    EXPECT_EQ(host.selected, test::kAllLocalTracks);
    EXPECT_EQ(host.syncRequests, QStringList({test::kAllLocalTracks, test::kAllLocalTracks}));
}

// A cover goes only onto the cover-less tracks of its album, only on the
// local source, and is preloaded under the album's key.
TEST_F(LocalLibraryImporterTest, ACoverFillsOnlyCoverlessLocalTracksOfItsAlbum)
{
    QList<LibraryTrack> tracks = albumTracks(4, 2);
    tracks[1].coverURL = QStringLiteral("file:///own.jpg");
    host.shelf = tracks;
    QStringList preloaded;
    LocalCoverEnrichment::Lookups lookups = noCovers();
    lookups.preload = [&preloaded](QString address, QString key) { preloaded.append(address + u'|' + key); };
    importer.setCoverLookups(lookups);
    const QString album = albumKey(tracks[0]);
    const QString cover = QStringLiteral("https://covers.test/a0");

    EXPECT_TRUE(importer.applyCovers({{album, cover}}));
    EXPECT_EQ(host.shelf[0].coverURL, cover);
    EXPECT_EQ(host.shelf[1].coverURL, QStringLiteral("file:///own.jpg"));
    EXPECT_FALSE(host.shelf[2].coverURL.has_value());
    EXPECT_EQ(preloaded, QStringList{cover + u'|' + album});
    EXPECT_FALSE(importer.applyCovers({{album, cover}}));   // nothing left without a cover
    EXPECT_EQ(host.saves, 0);
    EXPECT_EQ(host.shelfChanges, 1);

    // Covers of several albums go on in one change.
    host.shelf = tracks;
    const QString other = albumKey(tracks[2]);
    EXPECT_TRUE(importer.applyCovers({{album, cover}, {other, QStringLiteral("https://covers.test/a1")}}));
    EXPECT_EQ(host.shelfChanges, 2);
    EXPECT_EQ(host.shelf[0].coverURL, cover);
    EXPECT_EQ(host.shelf[3].coverURL, QStringLiteral("https://covers.test/a1"));
    EXPECT_EQ(preloaded.size(), 3);

    host.localActive = false;
    host.shelf = tracks;
    EXPECT_FALSE(importer.applyCovers({{album, cover}}));
    EXPECT_FALSE(host.shelf[0].coverURL.has_value());
}

// The background covers stop at the end of the shelf they were started for.
TEST_F(LocalLibraryImporterTest, CoversStopWhenTheLocalShelfEnds)
{
    importer.setCoverLookups(onlineCovers());
    host.shelf = albumTracks(6, 3);
    importer.startCoverEnrichment();
    EXPECT_TRUE(importer.isCoverEnrichmentRunning());
    EXPECT_TRUE(host.shelf[0].coverURL.has_value());

    ++host.shelfSession;
    scheduler.advance(LocalCoverEnrichment::kPauseAfterRecordMs * 3);
    EXPECT_FALSE(host.shelf[2].coverURL.has_value());
    EXPECT_FALSE(host.shelf[5].coverURL.has_value());
    EXPECT_EQ(host.saves, 0);
}

// Each change of the shelf rebuilds every record and each write of the cache
// writes the whole library: a run over many albums changes the shelf and
// writes the cache a few times, not once per cover or every few covers, and
// ends with everything on the shelf written.
TEST_F(LocalLibraryImporterTest, ALongCoverRunChangesAndWritesTheShelfAFewTimes)
{
    constexpr int kAlbums = 200;
    constexpr int kRunMs = kAlbums * LocalCoverEnrichment::kPauseAfterRecordMs;   // 56 s
    importer.setCoverLookups(onlineCovers());
    host.shelf = albumTracks(2 * kAlbums, kAlbums);
    importer.startCoverEnrichment();
    int savedCovered = -1;
    for (int elapsed = 0; elapsed < kRunMs && importer.isCoverEnrichmentRunning(); elapsed += 100) {
        const int saves = host.saves;
        scheduler.advance(100);
        if (host.saves != saves)
            savedCovered = int(std::count_if(host.shelf.cbegin(), host.shelf.cend(),
                                             [](const LibraryTrack& t) { return t.coverURL.has_value(); }));
    }
    EXPECT_FALSE(importer.isCoverEnrichmentRunning());
    EXPECT_EQ(savedCovered, 2 * kAlbums);   // the last write holds every cover
    // At most one write every five seconds and one change of the shelf a
    // second, plus the last of each.
    EXPECT_LE(host.saves, kRunMs / 5'000 + 1);
    EXPECT_GE(host.saves, 1);
    EXPECT_LE(host.shelfChanges, kRunMs / 1'000 + 1);
}

// A run that finds web covers for many albums readies them on disk but keeps
// decoded only the covers a view asked for: the memory cache would fill
// with a large library's covers that no view shows.
TEST_F(LocalLibraryImporterTest, WebCoversOfARunAreKeptDecodedOnlyWhenAViewAskedForThem)
{
    constexpr int kAlbums = 12;
    QTemporaryDir dir;
    test::FakeWebServer server;
    CoverImageLoader covers(scheduler, dir.filePath(QStringLiteral("covers")));
    host.shelf = albumTracks(2 * kAlbums, kAlbums);
    const auto coverAddress = [&server](QString title) {
        return QStringLiteral("%1/%2.png").arg(server.baseUrl(), title.replace(u' ', u'_'));
    };
    for (int i = 0; i < kAlbums; ++i)
        server.on(QUrl(coverAddress(host.shelf.at(2 * i).title)).path(),
                  test::FakeResponse{200, test::pngBytes(320), "image/png"});
    LocalCoverEnrichment::Lookups lookups = LocalCoverEnrichment::Lookups::standard(&covers);
    lookups.fetchOnline = [coverAddress](QString title, QString) -> QCoro::Task<std::optional<QUrl>> {
        co_return QUrl(coverAddress(title));
    };
    importer.setCoverLookups(lookups);

    importer.startCoverEnrichment();
    // The first record shows its cover at once, and a view draws it.
    const QString shown = albumKey(host.shelf.at(0));
    const QString shownAddress = coverAddress(host.shelf.at(0).title);
    ASSERT_EQ(host.shelf.at(0).coverURL, shownAddress);
    covers.image(shownAddress, shown);
    scheduler.advance(kAlbums * LocalCoverEnrichment::kPauseAfterRecordMs);
    ASSERT_FALSE(importer.isCoverEnrichmentRunning());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const LibraryTrack& track : std::as_const(host.shelf)) {
                if (covers.isDownloading(albumKey(track)))
                    return false;
            }
            return server.requests().size() == kAlbums;
        },
        20'000));

    const QImage shownCover = covers.image(shownAddress, shown);
    ASSERT_FALSE(shownCover.isNull());
    EXPECT_EQ(covers.memoryCacheBytes(), shownCover.sizeInBytes());
    // Another record read later comes from the disk copy, with no request.
    const LibraryTrack& later = host.shelf.at(2 * kAlbums - 1);
    EXPECT_FALSE(covers.image(*later.coverURL, albumKey(later)).isNull());
    EXPECT_EQ(server.requests().size(), kAlbums);
}

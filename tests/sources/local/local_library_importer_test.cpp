#include "library/library_sync_fixture.h"
#include "library/local_library_importer.h"

#include <QTest>

using namespace halvane;

namespace {

const QString kAll = QStringLiteral("__LOCAL_ALL__");

class LocalLibraryImporterTest : public test::LibrarySyncFixture {
protected:
    LocalLibraryImporterTest() { services.localMusic.folders = {QUrl::fromLocalFile(QStringLiteral("/music"))}; }

    static LocalLibraryScan scanOf(const QList<LibraryTrack>& tracks)
    {
        LocalLibraryScan scan;
        scan.playlists = {playlist(kAll, int(tracks.size()))};
        scan.tracksByPlaylist.insert(kAll, tracks);
        return scan;
    }
};

} // namespace

// Leaving the local source while a scan runs stops that scan through the
// importer, and its late result never reaches the new source's shelf.
TEST_F(LocalLibraryImporterTest, ASourceSwitchStopsTheRunningScanAndDropsItsResult)
{
    writeCache(LibraryBackend::appleMusic, albumTracks(3, 1, QStringLiteral("apple")));
    makeStore(LibraryBackend::localFiles);
    store->localImporter().stopRunningScan();   // no scan: nothing to stop
    EXPECT_EQ(services.localMusic.cancelScanCalls, 0);

    services.localMusic.scanResult = scanOf(albumTracks(8, 2));
    services.localMusic.scanGate = hold();
    store->localImporter().startImport(std::nullopt);
    EXPECT_TRUE(store->isSyncing());
    store->switchBackend(LibraryBackend::appleMusic);
    EXPECT_EQ(services.localMusic.cancelScanCalls, 1);

    services.scheduler.advance(kHoldMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->backend(), LibraryBackend::appleMusic);
    EXPECT_EQ(store->tracks(), albumTracks(3, 1, QStringLiteral("apple")));
}

// A cover goes only onto the cover-less tracks of its album, only on the
// local source, and is preloaded under the album's key.
TEST_F(LocalLibraryImporterTest, ACoverFillsOnlyCoverlessLocalTracksOfItsAlbum)
{
    QList<LibraryTrack> tracks = albumTracks(4, 2);
    tracks[1].coverURL = QStringLiteral("file:///own.jpg");
    writeCache(LibraryBackend::localFiles, tracks, kAll);
    makeStore(LibraryBackend::localFiles);
    QStringList preloaded;
    LocalCoverEnrichment::Lookups lookups = noCovers();
    lookups.preload = [&preloaded](QString address, QString key) { preloaded.append(address + u'|' + key); };
    store->localImporter().setCoverLookups(lookups);
    RecordAlbumItem album;
    album.id = albumKey(tracks[0]);
    const QString cover = QStringLiteral("https://covers.test/a0");

    LocalLibraryImporter& importer = store->localImporter();
    EXPECT_TRUE(importer.applyCover(album, cover, false));
    EXPECT_EQ(store->tracks()[0].coverURL, cover);
    EXPECT_EQ(store->tracks()[1].coverURL, QStringLiteral("file:///own.jpg"));
    EXPECT_FALSE(store->tracks()[2].coverURL.has_value());
    EXPECT_EQ(preloaded, QStringList{cover + u'|' + album.id});
    EXPECT_FALSE(importer.applyCover(album, cover, false));   // nothing left without a cover

    store->switchBackend(LibraryBackend::spotify);
    store->setTracks(tracks);
    EXPECT_FALSE(importer.applyCover(album, cover, true));
    EXPECT_FALSE(store->tracks()[0].coverURL.has_value());
}

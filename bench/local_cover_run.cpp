// The covers of a first local import: a library of 2,004 or 20,000 tracks in
// albums of 12, none with a cover and none found online, each album given a
// generated cover by the local source's cover run over the record store
// (with its fakes), the store's cache written through its writer thread as
// in the application. The run's pauses pass on virtual time, so the time is
// the work alone; `run_s` is the run's length on that clock, about what a
// user waits. Reported per run: `cache_writes` and `written_MB` (wchar of
// the process: the cache files and the covers), `shelf_changes` (rebuilds
// of the records), `jpegs` and `jpeg_MB`. The floor, timed in the same
// iterations: drawing the same covers one after another and writing the
// covered library's cache once.
#include "bench_data.h"
#include "bench_support.h"

#include "library/library_cache.h"
#include "library/library_cache_file.h"
#include "media/online_cover_lookup.h"
#include "platform/app_paths.h"
#include "platform/executor.h"
#include "sources/local/local_cover_enrichment.h"
#include "sources/local/local_library_importer.h"
#include "support/fake_store_services.h"
#include "support/process_reads.h"
#include "support/temp_home.h"

#include "../tests/support/manual_scheduler.cpp"
#include "../tests/support/process_reads.cpp"
#include "../tests/support/temp_home.cpp"

#include <QCoreApplication>
#include <QDir>

using namespace halvane;
using namespace halvane::test;

namespace {

constexpr double kMB = 1e6;

// The store's cache writer, counting what is posted to it.
class CountingExecutor final : public Executor {
public:
    void post(std::function<void()> work) override
    {
        ++posts;
        m_writer.post(std::move(work));
    }
    int posts = 0;

private:
    SerialExecutor m_writer;
};

// The generated library's tracks, every one in an album of 12 and none
// with a cover.
QList<LibraryTrack> coverlessTracks(int trackCount)
{
    QList<LibraryTrack> tracks = bench::generatedLibrary(trackCount).tracks;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        tracks[i].albumId = QStringLiteral("album-%1").arg(i / 12);
        tracks[i].coverURL.reset();
    }
    return tracks;
}

QString localCoversFolder()
{
    return AppPaths::cachesSubdir(QString::fromUtf16(OnlineCoverLookup::kLocalCoversFolder));
}

struct CoverFiles {
    int count = 0;
    qint64 bytes = 0;
};

CoverFiles coverFiles()
{
    CoverFiles files;
    for (const QFileInfo& file : QDir(localCoversFolder()).entryInfoList(QDir::Files)) {
        ++files.count;
        files.bytes += file.size();
    }
    return files;
}

struct CoverRun {
    TempHome home;
    FakeStoreServices services;
    std::unique_ptr<RecordLibraryStore> store = services.makeStore();
    CountingExecutor cacheWrites;
    SerialExecutor drawing{2'000};
    QList<LibraryTrack> tracks;
    QList<RecordAlbumItem> albums;
    int drawingNow = 0;   // covers being drawn
    int shelfChanges = 0;

    explicit CoverRun(int trackCount) : tracks(coverlessTracks(trackCount)), albums(LocalCoverEnrichment::candidates(tracks))
    {
        store->setBackend(LibraryBackend::localFiles);
        store->setCacheExecutor(&cacheWrites);
        services.localMusic.folders = {QUrl::fromLocalFile(QStringLiteral("/music"))};
        services.localMusic.scanResult.playlists = {
            {kAllLocalTracks, 0, QStringLiteral("全部本地音乐"), int(tracks.size()), 5, std::nullopt}};
        services.localMusic.scanResult.tracksByPlaylist.insert(kAllLocalTracks, tracks);
        QObject::connect(store.get(), &RecordLibraryStore::tracksChanged, store.get(), [this] { ++shelfChanges; });
        LocalCoverEnrichment::Lookups lookups = LocalCoverEnrichment::Lookups::standard(nullptr, &drawing);
        lookups.fetchOnline = [](QString, QString) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; };
        lookups.generate = [this, draw = lookups.generate](QString key, QString title,
                                                            QString subtitle) -> QCoro::Task<std::optional<QUrl>> {
            ++drawingNow;
            const QCoro::Task<std::optional<QUrl>> drawn = draw(key, title, subtitle);
            std::optional<QUrl> address = co_await drawn;
            --drawingNow;
            co_return address;
        };
        services.localFilesSource.importer().setCoverLookups(lookups);
    }

    // No cover drawn yet.
    void reset()
    {
        QDir(localCoversFolder()).removeRecursively();
        shelfChanges = 0;
        cacheWrites.posts = 0;
    }

    // The import (the scan's result shelved) and its whole cover run; the
    // run's length on the virtual clock, in seconds.
    double run()
    {
        LocalLibraryImporter& importer = services.localFilesSource.importer();
        const QDateTime start = services.scheduler.now();
        store->syncLibrary();
        while (!importer.isCoverEnrichmentRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        while (importer.isCoverEnrichmentRunning()) {
            if (drawingNow > 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            else
                services.scheduler.advance(LocalCoverEnrichment::kPauseAfterRecordMs);
            QCoreApplication::processEvents();
        }
        store->waitForCacheWrites();
        return double(start.msecsTo(services.scheduler.now())) / 1000.0;
    }

    // The least work: the same covers drawn one after another, the covered
    // library written once.
    void floor()
    {
        QList<LibraryTrack> covered = tracks;
        QHash<QString, QString> addresses;
        for (const RecordAlbumItem& album : std::as_const(albums)) {
            const std::optional<QUrl> file = OnlineCoverLookup::generatePlaceholderCover(
                QStringLiteral("floor-") + album.id, album.title, album.subtitle);
            if (file)
                addresses.insert(album.id, file->toString(QUrl::FullyEncoded));
        }
        for (LibraryTrack& track : covered)
            track.coverURL = addresses.value(albumKey(track));
        LibraryCacheFile::write(LibraryCache::payload(QStringLiteral("__LOCAL_ALL__"), {}, covered, {},
                                                      QDateTime::currentDateTimeUtc()),
                                home.path() + QStringLiteral("/floor_cache.json"));
        QDir(localCoversFolder()).removeRecursively();
    }
};

void BM_FirstImportCovers(benchmark::State& state)
{
    CoverRun run(int(state.range(0)));
    double cacheWrites = 0;
    double written = 0;
    double shelfChanges = 0;
    double runSeconds = 0;
    CoverFiles files;
    qint64 writtenBefore = 0;
    bench::timeAgainstFloor(
        state, [&] { run.floor(); },
        [&] {
            runSeconds += run.run();
            written += double(ProcessReads::bytesWritten() - writtenBefore);
            cacheWrites += run.cacheWrites.posts;
            shelfChanges += run.shelfChanges;
            files = coverFiles();
        },
        [&] {
            run.reset();
            writtenBefore = ProcessReads::bytesWritten();
        });
    const double iterations = double(state.iterations());
    state.counters["albums"] = double(run.albums.size());
    state.counters["cache_writes"] = cacheWrites / iterations;
    state.counters["written_MB"] = written / kMB / iterations;
    state.counters["shelf_changes"] = shelfChanges / iterations;
    state.counters["run_s"] = runSeconds / iterations;
    state.counters["jpegs"] = files.count;
    state.counters["jpeg_MB"] = double(files.bytes) / kMB;
}

} // namespace

BENCHMARK(BM_FirstImportCovers)->Arg(2'004)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstImportCovers)->Arg(20'000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    HeapRetention::keepFreedMemoryForReuse();
    return bench::runWithGuiApplication(argc, argv);
}

#include "local_music_fixture.h"

#include "library/record_library_store.h"
#include "platform/heap_retention.h"
#include "sources/local/local_files_library_source.h"
#include "support/fake_store_services.h"
#include "support/resident_memory.h"

#include <QTest>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

using namespace halvane;
using namespace halvane::test;

namespace {

constexpr qint64 kRescanMiB = 1024 * 1024;

// Prefetches nothing and keeps nothing.
class NoLyricsPrefetch final : public LyricsPrefetcher {
public:
    void prefetchLyrics(const QList<LibraryTrack>&) override {}
};

// Cover lookups that find nothing at once; the run then waits out its pause
// after each record on the manual scheduler, which never moves on.
LocalCoverEnrichment::Lookups noCoversFound()
{
    return {[](QString, QString) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; },
            [](QString, QString, QString) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; }, {}, {}};
}

// The store, the folder import and the provider as the application wires
// them, on a folder of empty audio files, 100 to a folder, under the
// application's heap setting.
class LocalRescanMemoryTest : public LocalMusicTest {
protected:
    void SetUp() override
    {
        if (!ResidentMemory::isMeaningful() || !HeapRetention::keepFreedMemoryForReuse())
            GTEST_SKIP() << "resident memory tells nothing under this allocator";
    }

    void makeFiles(int count)
    {
        for (int folder = 0; folder * 100 < count; ++folder) {
            const QString path = musicDir(QStringLiteral("lib/Folder %1").arg(folder));
            for (int i = folder * 100; i < qMin(count, (folder + 1) * 100); ++i) {
                const QByteArray file = QFile::encodeName(path + QStringLiteral("/Track %1.mp3").arg(i));
                ::close(::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
            }
        }
    }

    // Scans through the store, waits for the shelf and, as the application
    // does once the shelf is still, hands freed memory back; the resident
    // memory then.
    qint64 scan(RecordLibraryStore& store, qsizetype expected)
    {
        store.syncLibrary();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store.isSyncing(); }, 120'000));
        EXPECT_EQ(store.tracks().size(), expected) << store.syncProgressText().toStdString();
        HeapRetention::releaseFreedMemory();
        return ResidentMemory::current();
    }
};

} // namespace

// Every record of the 20,000 lacks a cover, so each scan starts a cover run
// over all of them, and the next scan cancels it while it waits.
TEST_F(LocalRescanMemoryTest, RescansOfAnUnchangedFolderEndWhereTheFirstScanEnded)
{
    constexpr int kFiles = 20'000;
    makeFiles(kFiles);
    FakeStoreServices services;
    auto provider = makeProvider();
    addFolders(*provider, {musicDir(QStringLiteral("lib"))});
    LocalFilesLibrarySource localFiles(*provider, services.scheduler);
    localFiles.importer().setCoverLookups(noCoversFound());
    LibrarySources sources{services.appleMusicSource, localFiles, services.netEaseSource, services.spotifySource};
    services.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, rawValue(LibraryBackend::localFiles));
    NoLyricsPrefetch lyrics;
    RecordLibraryStore store({*services.preferences, services.scheduler, services.scheduler, sources, localFiles,
                              lyrics, services.telemetry, services.workspace, services.nowPlaying});

    const qint64 first = scan(store, kFiles);
    QStringList rescans;
    qint64 last = first;
    for (int round = 0; round < 5; ++round) {
        last = scan(store, kFiles);
        rescans.append(QString::number(last / kRescanMiB));
    }
    // Within a tenth, and never less than a margin for the heap's own noise.
    const qint64 allowed = std::max(first / 10, 16 * kRescanMiB);
    EXPECT_LT(last - first, allowed) << "after the first scan " << first / kRescanMiB << " MiB, after each rescan "
                                     << rescans.join(QStringLiteral(", ")).toStdString() << " MiB";
}

// The shelf holds what a scan found: the source keeps no copy of the tracks,
// their paths or their lists, so a first import holds no more than a start
// that loads the same shelf from the cache.
TEST_F(LocalRescanMemoryTest, AScanKeepsNoCopyOfTheTracksItHandsBack)
{
    constexpr int kFiles = 20'000;
    makeFiles(kFiles);
    auto provider = makeProvider();
    addFolders(*provider, {musicDir(QStringLiteral("lib"))});
    const LocalLibraryScan found = QCoro::waitFor(provider->loadLibrary({}, {}));
    ASSERT_EQ(found.tracksByPlaylist.value(kAllLocalTracks).size(), kFiles);
    const auto heapInUse = [] { return qint64(::mallinfo2().uordblks); };
    const qint64 withProvider = heapInUse();
    provider.reset();
    EXPECT_LT(withProvider - heapInUse(), kRescanMiB) << "the source held " << (withProvider - heapInUse()) / 1024
                                                      << " KiB of a scan's " << kFiles << " tracks";
}

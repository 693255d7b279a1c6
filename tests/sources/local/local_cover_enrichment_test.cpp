#include "sources/local/local_cover_enrichment.h"

#include "media/cover_image_loader.h"
#include "support/manual_scheduler.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

constexpr int kPause = LocalCoverEnrichment::kPauseAfterRecordMs;

LibraryTrack coverTrack(const QString& id, const QString& albumId, std::optional<QString> cover = std::nullopt)
{
    LibraryTrack t;
    t.id = id;
    t.title = QStringLiteral("Song ") + id;
    t.artist = QStringLiteral("Ann");
    t.albumId = albumId;
    t.albumName = QStringLiteral("Album ") + albumId;
    t.coverURL = std::move(cover);
    return t;
}

QList<RecordAlbumItem> albums(int count)
{
    QList<LibraryTrack> tracks;
    for (int i = 0; i < count; ++i)
        tracks.append(coverTrack(QString::number(i), QStringLiteral("a") + QString::number(i)));
    return LocalCoverEnrichment::candidates(tracks);
}

// Records what a run does to its shelf.
struct ShelfLog {
    QStringList applied;           // album ids
    QList<int> changedAfter;       // number of applied albums at each change of the shelf
    QList<int> savedAfter;         // number of applied albums at each save
    bool current = true;
    bool changes = true;           // apply reports a change

    LocalCoverEnrichment::Shelf shelf()
    {
        return {[this](const QList<LocalCoverEnrichment::FoundCover>& covers) {
                    if (!changes)
                        return false;
                    for (const LocalCoverEnrichment::FoundCover& cover : covers)
                        applied.append(cover.albumId);
                    changedAfter.append(int(applied.size()));
                    return true;
                },
                [this] { savedAfter.append(int(applied.size())); }, [this] { return current; }};
    }
};

struct Lookups {
    QStringList onlineAsked;       // titles
    QStringList generatedKeys;
    bool online = false;
    bool generates = true;

    LocalCoverEnrichment::Lookups lookups()
    {
        return {[this](QString title, QString) -> QCoro::Task<std::optional<QUrl>> {
                    onlineAsked.append(title);
                    co_return online ? std::optional(QUrl(QStringLiteral("https://covers.test/") + title))
                                     : std::nullopt;
                },
                [this](QString key, QString, QString) -> QCoro::Task<std::optional<QUrl>> {
                    generatedKeys.append(key);
                    co_return generates ? std::optional(QUrl::fromLocalFile(QStringLiteral("/c/") + key))
                                        : std::nullopt;
                },
                {}, {}};
    }
};

} // namespace

TEST(LocalCoverEnrichment, CandidatesAreAlbumsWithoutACover)
{
    const QList<LibraryTrack> tracks = {
        coverTrack(QStringLiteral("1"), QStringLiteral("a")),
        coverTrack(QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("file:///b.jpg")),
        coverTrack(QStringLiteral("3"), QStringLiteral("a")),
        coverTrack(QStringLiteral("4"), QStringLiteral("c"), QString()),
        coverTrack(QStringLiteral("5"), QStringLiteral("d"), QString()),
        coverTrack(QStringLiteral("6"), QStringLiteral("d"), QStringLiteral("file:///d.jpg")),
    };
    QStringList ids;
    for (const RecordAlbumItem& album : LocalCoverEnrichment::candidates(tracks))
        ids.append(album.id);
    ids.sort();
    // "d" has an empty cover on its first track and counts as having none.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
}

// A cover after a quiet spell shows at once; the ones found within
// kApplyIntervalMs of a change join the next change. The cache is written
// kCacheWriteIntervalMs after the first unwritten change, and at the end.
TEST(LocalCoverEnrichment, ChangesTheShelfAndWritesItAtMostEveryInterval)
{
    constexpr int kApply = LocalCoverEnrichment::kApplyIntervalMs;
    constexpr int kWrite = LocalCoverEnrichment::kCacheWriteIntervalMs;
    static_assert(kApply % kPause != 0 && kWrite % kApply == 0, "the expectations below assume these");
    // Covers come in at 0, kPause, 2 kPause, ...; the shelf changes at 0,
    // at kApply with the covers found meanwhile, then every kApply while
    // covers keep coming.
    const int perApply = kApply / kPause + 1;   // covers applied at kApply
    struct Case {
        int albums;
        QList<int> changedAfter;
        QList<int> savedAfter;
    };
    const int albumsUntilWrite = kWrite / kPause + 1;
    const Case cases[] = {
        {1, {1}, {1}},
        {3, {1, 3}, {3}},
        {perApply + 2, {1, perApply, perApply + 2}, {perApply + 2}},
        {albumsUntilWrite + 2, {}, {}},   // filled in below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.albums);
        test::ManualScheduler scheduler;
        ShelfLog log;
        Lookups lookups;
        LocalCoverEnrichment enrichment(scheduler);
        enrichment.start(albums(c.albums), lookups.lookups(), log.shelf());
        EXPECT_EQ(log.applied.size(), 1);
        scheduler.advance(kPause * (c.albums - 1));
        EXPECT_TRUE(enrichment.isRunning());
        scheduler.advance(kPause);
        EXPECT_FALSE(enrichment.isRunning());
        EXPECT_EQ(log.applied.size(), c.albums);
        EXPECT_EQ(lookups.generatedKeys.size(), c.albums);
        EXPECT_EQ(log.savedAfter.last(), c.albums);
        if (!c.changedAfter.isEmpty()) {
            EXPECT_EQ(log.changedAfter, c.changedAfter);
            EXPECT_EQ(log.savedAfter, c.savedAfter);
            continue;
        }
        // A run longer than kWrite: one write at kWrite, one at the end.
        ASSERT_EQ(log.savedAfter.size(), 2);
        EXPECT_LT(log.savedAfter.first(), c.albums);
        EXPECT_LE(log.changedAfter.size(), (c.albums * kPause) / kApply + 2);
    }
}

TEST(LocalCoverEnrichment, OnlineCoverFirstThenGeneratedThenSkipped)
{
    test::ManualScheduler scheduler;
    ShelfLog log;
    Lookups lookups;
    LocalCoverEnrichment enrichment(scheduler);

    lookups.online = true;
    enrichment.start(albums(1), lookups.lookups(), log.shelf());
    EXPECT_EQ(lookups.onlineAsked, QStringList{QStringLiteral("Song 0")});
    EXPECT_TRUE(lookups.generatedKeys.isEmpty());
    EXPECT_EQ(log.applied.size(), 1);

    lookups.online = false;
    lookups.generates = false;
    enrichment.start(albums(3), lookups.lookups(), log.shelf());
    scheduler.advance(kPause * 3);
    EXPECT_EQ(lookups.generatedKeys.size(), 3);
    EXPECT_EQ(log.applied.size(), 1);
    EXPECT_EQ(log.savedAfter, QList<int>{1});   // the first run's cover, written at its cancel
}

TEST(LocalCoverEnrichment, CancelAppliesAndWritesWhatWasFoundUnlessTheShelfMovedOn)
{
    for (bool current : {true, false}) {
        SCOPED_TRACE(current);
        test::ManualScheduler scheduler;
        ShelfLog log;
        Lookups lookups;
        LocalCoverEnrichment enrichment(scheduler);
        enrichment.start(albums(7), lookups.lookups(), log.shelf());
        scheduler.advance(kPause * 2);
        ASSERT_EQ(log.applied.size(), 1);   // two more wait for the next change
        log.current = current;
        enrichment.cancel();
        EXPECT_FALSE(enrichment.isRunning());
        scheduler.advance(kPause * 10);
        EXPECT_EQ(log.applied.size(), current ? 3 : 1);
        EXPECT_EQ(log.savedAfter, current ? QList<int>{3} : QList<int>{});
    }
}

TEST(LocalCoverEnrichment, OnlyRealChangesCount)
{
    test::ManualScheduler scheduler;
    ShelfLog log;
    log.changes = false;
    Lookups lookups;
    LocalCoverEnrichment enrichment(scheduler);
    enrichment.start(albums(7), lookups.lookups(), log.shelf());
    scheduler.advance(kPause * 7);
    EXPECT_EQ(lookups.generatedKeys.size(), 7);
    EXPECT_TRUE(log.savedAfter.isEmpty());

    // A shelf that moved on gets no covers at all.
    log.changes = true;
    log.current = false;
    enrichment.start(albums(2), lookups.lookups(), log.shelf());
    scheduler.advance(kPause * 2);
    EXPECT_TRUE(log.applied.isEmpty());
    EXPECT_TRUE(log.savedAfter.isEmpty());
}

// A generated cover (a file) is not decoded into the memory cache when a run
// applies it: the cache would fill with every record of a large library. A
// record drawn later still finds it.
TEST(LocalCoverEnrichment, AppliedCoverFilesAreNotReadAhead)
{
    QTemporaryDir dir;
    test::ManualScheduler clock;
    CoverImageLoader covers(clock, dir.filePath(QStringLiteral("covers")));
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = dir.filePath(QStringLiteral("album_gen.jpg"));
    ASSERT_TRUE(picture.save(file, "JPG"));
    const QString address = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);

    LocalCoverEnrichment::Lookups::standard(&covers).preload(address, QStringLiteral("local-alb-1"));
    EXPECT_EQ(covers.memoryCacheBytes(), 0);
    EXPECT_FALSE(covers.image(address, QStringLiteral("local-alb-1")).isNull());
}

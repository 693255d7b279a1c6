#include "library/library_sync_run.h"

#include "support/fake_library_sync_host.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace halvane;

namespace {

class LibrarySyncRunTest : public ::testing::Test {
protected:
    std::unique_ptr<test::FakeLibrarySyncHost> host = std::make_unique<test::FakeLibrarySyncHost>();
};

} // namespace

// A run writes to its host while it is the newest sync of the host's
// session; after a newer sync or a session change it stops, and only the
// newest sync ends the syncing state.
TEST_F(LibrarySyncRunTest, ARunGoesOnOnlyWhileItIsTheHostsCurrentSync)
{
    const LibrarySyncRun run = LibrarySyncRun::begin(*host, QStringLiteral("connecting"));
    EXPECT_TRUE(host->syncing);
    EXPECT_EQ(host->texts, QStringList{QStringLiteral("connecting")});
    EXPECT_TRUE(run.isCurrent());
    EXPECT_TRUE(run.goesOn());
    EXPECT_EQ(run.store(), nullptr);   // the host is no record store

    ++host->session;
    EXPECT_FALSE(run.isCurrent());
    EXPECT_FALSE(run.goesOn());
    EXPECT_FALSE(host->syncing);

    const LibrarySyncRun newer = LibrarySyncRun::begin(*host, QStringLiteral("again"));
    EXPECT_FALSE(run.goesOn());
    EXPECT_TRUE(host->syncing);   // the older run leaves the newer sync running
    run.fail(QStringLiteral("late"));
    EXPECT_FALSE(host->failed);
    newer.fail(QStringLiteral("failed"));
    EXPECT_TRUE(host->failed);
    EXPECT_FALSE(host->syncing);
    EXPECT_EQ(host->text(), QStringLiteral("failed"));
}

// Posted progress reaches the host on its thread, and only while the sync
// still runs.
TEST_F(LibrarySyncRunTest, PostedProgressShowsOnlyWhileTheSyncRuns)
{
    const LibrarySyncRun run = LibrarySyncRun::begin(*host, QStringLiteral("scanning"));
    run.postProgress({QStringLiteral("reading"), 3, 8, 0.375, QStringLiteral("a.flac")}, QStringLiteral("3 / 8"));
    EXPECT_EQ(host->progress.processedCount, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(host->progress.phaseTitle, QStringLiteral("reading"));
    EXPECT_EQ(host->progress.totalCount, 8);
    EXPECT_EQ(host->progress.currentItemName, QStringLiteral("a.flac"));
    EXPECT_EQ(host->text(), QStringLiteral("3 / 8"));

    run.postProgressText(QStringLiteral("late"));
    run.finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(host->text(), QStringLiteral("3 / 8"));
}

// The host's abandonment reaches the run's own work; a run whose host is
// gone does nothing.
TEST_F(LibrarySyncRunTest, AbandonmentStopsTheRunsWorkAndAGoneHostEndsTheRun)
{
    int stops = 0;
    const LibrarySyncRun run = LibrarySyncRun::begin(*host, QString(), [&stops] { ++stops; });
    host->abandonRunningSync();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(run.isCurrent());

    const LibrarySyncRun finished = LibrarySyncRun::begin(*host, QString(), [&stops] { ++stops; });
    finished.finish();
    host->abandonRunningSync();
    EXPECT_EQ(stops, 1);

    const LibrarySyncRun orphan = LibrarySyncRun::begin(*host, QString());
    orphan.postProgressText(QStringLiteral("posted"));
    host.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(orphan.isCurrent());
    EXPECT_FALSE(orphan.goesOn());
    orphan.setProgressText(QStringLiteral("gone"));
    orphan.shelve({}, [](qsizetype, qsizetype) { return QString(); });
    orphan.finish();
    EXPECT_EQ(orphan.adoptPlaylists({}, std::nullopt, QStringLiteral("all")), QString());
}

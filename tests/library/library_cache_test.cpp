/*
 * These tests drive the library cache against a temporary home, comparing what it answers with
 * what really lies on disk. The tests that queue work do so on a held executor, which runs jobs
 * only when told to, so the moments before, between and after the writes can be checked
 * separately. Expected payloads come from one builder and are compared whole. The rule running
 * through the queueing tests is that a read must reflect the newest request for its path, even
 * while an older file, or none, is still on disk.
 */
#include "library/library_cache.h"

#include "library/library_cache_file.h"
#include "platform/atomic_file.h"
#include "platform/executor.h"
#include "support/held_executor.h"
#include "support/temp_home.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace halvane;
using halvane::test::HeldExecutor;

namespace {

// Equal arguments give equal payloads, because the sync time is fixed and the ids and titles
// follow from the index. Tests can therefore rebuild an expected payload instead of keeping the
// one they saved, and a different count is enough to tell two saves apart.
PersistedLibraryPayload payloadWithTracks(int count, const QString& playlistId = QStringLiteral("p"))
{
    PersistedLibraryPayload payload;
    payload.playlistId = playlistId;
    payload.playlistName = QStringLiteral("Mine");
    payload.syncedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        LibraryTrack track;
        track.id = QString::number(i);
        track.title = QStringLiteral("Song %1").arg(i);
        track.artist = QStringLiteral("Ann");
        track.albumName = QStringLiteral("Album");
        payload.tracks.append(track);
    }
    return payload;
}

} // namespace

// The playlist name is looked up by id in the given list. An id that is not listed, such as 9,
// still goes into the payload unchanged; only the name falls back to the default.
TEST(LibraryCache, PayloadNamesTheSelectedPlaylistOrFallsBackToTheDefaultName)
{
    const QList<NetEasePlaylistSummary> playlists = {{QStringLiteral("1"), 1, QStringLiteral("Liked"), 3, 0, std::nullopt},
                                                      {QStringLiteral("2"), 2, QStringLiteral("Road"), 1, 0, std::nullopt}};
    const QList<LibraryTrack> tracks = payloadWithTracks(2).tracks;
    const QHash<QString, GenreShelf> genres = {{QStringLiteral("Album::Ann"), GenreShelf::rock}};
    const QDateTime syncedAt = QDateTime::fromSecsSinceEpoch(1'600'000'000, QTimeZone::utc());

    const struct {
        const char* name;
        QString selected;
        QString expectedName;
    } cases[] = {
        {"listed", QStringLiteral("2"), QStringLiteral("Road")},
        {"not listed", QStringLiteral("9"), LibraryCache::kDefaultPlaylistName},
        {"none selected", QString(), LibraryCache::kDefaultPlaylistName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PersistedLibraryPayload payload = LibraryCache::payload(c.selected, playlists, tracks, genres, syncedAt);
        EXPECT_EQ(payload.playlistId, c.selected);
        EXPECT_EQ(payload.playlistName, c.expectedName);
        EXPECT_EQ(payload.playlists, playlists);
        EXPECT_EQ(payload.tracks, tracks);
        EXPECT_EQ(payload.customGenres, genres);
        EXPECT_EQ(payload.syncedAt, syncedAt);
    }
    // The cases above compare with the constant itself, so they would pass whatever it held. This
    // line pins the actual text.
    EXPECT_EQ(LibraryCache::kDefaultPlaylistName, QString::fromUtf8("我喜欢的音乐"));
}

// With no executor each call has finished its file work when it returns, so the disk can be
// checked on the very next line.
TEST(LibraryCache, WithoutAnExecutorSavesAndRemovesAtOnce)
{
    test::TempHome home;
    LibraryCache cache;
    const QString path = LibraryCache::location(LibraryBackend::spotify);
    EXPECT_EQ(path, LibraryCacheFile::location(LibraryBackend::spotify));
    // A path without a file reads as no payload, not as an empty one.
    EXPECT_FALSE(cache.read(path).has_value());

    cache.save(path, payloadWithTracks(3));
    EXPECT_EQ(LibraryCacheFile::read(path), payloadWithTracks(3));
    EXPECT_EQ(cache.read(path), payloadWithTracks(3));

    cache.remove(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(cache.read(path).has_value());
}

// Queued work is kept per path: a pending save answers with its payload, a pending removal answers
// with nothing, and a path without pending work is read from its file.
TEST(LibraryCache, ReadsAnswerFromQueuedWorkUntilItIsWrittenInOrder)
{
    test::TempHome home;
    HeldExecutor writes;
    LibraryCache cache(&writes);
    const QString local = LibraryCache::location(LibraryBackend::localFiles);
    const QString spotify = LibraryCache::location(LibraryBackend::spotify);
    // Written past the cache, so the cache has no queued work for this path and can only learn of
    // the track from the disk.
    ASSERT_TRUE(LibraryCacheFile::write(payloadWithTracks(1), spotify));

    cache.save(local, payloadWithTracks(2));
    cache.save(local, payloadWithTracks(5));
    EXPECT_FALSE(QFile::exists(local));                    // nothing written yet
    EXPECT_EQ(cache.read(local), payloadWithTracks(5));    // the last save, before it is on disk
    EXPECT_EQ(cache.read(spotify), payloadWithTracks(1));  // untouched paths read the disk

    cache.remove(spotify);
    EXPECT_FALSE(cache.read(spotify).has_value());         // a queued removal hides the file
    EXPECT_TRUE(QFile::exists(spotify));

    writes.runAll();
    EXPECT_EQ(LibraryCacheFile::read(local), payloadWithTracks(5));
    EXPECT_FALSE(QFile::exists(spotify));

    // A save queued after a removal brings the file back, and wins on disk.
    cache.remove(local);
    // The id differs from the earlier payloads, so an answer left over from the first save or from
    // the removal cannot pass for this one.
    cache.save(local, payloadWithTracks(7, QStringLiteral("q")));
    EXPECT_EQ(cache.read(local)->playlistId, QStringLiteral("q"));
    writes.runAll();
    EXPECT_EQ(LibraryCacheFile::read(local), payloadWithTracks(7, QStringLiteral("q")));
    EXPECT_EQ(cache.read(local), payloadWithTracks(7, QStringLiteral("q")));
}

// Saves queued faster than they are written (a whole library each) are
// written once: a queued save or removal that a newer one replaces is
// skipped, and the newest is written in its turn.
TEST(LibraryCache, QueuedWorkThatANewerRequestReplacesIsSkipped)
{
    test::TempHome home;
    HeldExecutor writes;
    LibraryCache cache(&writes);
    const QString local = LibraryCache::location(LibraryBackend::localFiles);
    cache.save(local, payloadWithTracks(2));
    cache.save(local, payloadWithTracks(5));
    // Runs the job of the two-track save. The five-track save has already replaced it, so the job
    // ends without creating a file.
    writes.runOne();
    EXPECT_FALSE(QFile::exists(local));
    writes.runOne();
    EXPECT_EQ(LibraryCacheFile::read(local), payloadWithTracks(5));

    cache.remove(local);
    cache.save(local, payloadWithTracks(3));
    // This is the removal's turn, and it must leave the old file in place because a save for the
    // same path came after it. Had it run, readers of the disk would briefly find no file.
    writes.runOne();
    EXPECT_EQ(LibraryCacheFile::read(local), payloadWithTracks(5));   // the removal was replaced
    writes.runAll();
    EXPECT_EQ(LibraryCacheFile::read(local), payloadWithTracks(3));
    cache.waitForDone();
}

// The answer is settled by the work pending when the read is requested, not when it runs. The two
// executors are stepped separately to try both orders: writes before the read, then the read while
// a removal is still pending.
TEST(LibraryCache, ReadsOnAWorkerSeeTheWorkQueuedBeforeThem)
{
    test::TempHome home;
    HeldExecutor writes;
    HeldExecutor reads;
    LibraryCache cache(&writes);
    const QString local = LibraryCache::location(LibraryBackend::localFiles);
    // The outer optional tells whether the callback has run, the inner one is the answer it
    // brought. Without both levels, a read that found no file would look the same as a read that
    // never finished.
    std::optional<std::optional<PersistedLibraryPayload>> got;
    const auto startRead = [&] {
        // Clears the previous answer, so a callback that never comes cannot be hidden by an
        // earlier result.
        got.reset();
        cache.readOn(reads, local, [&](std::optional<PersistedLibraryPayload> payload) { got = std::move(payload); });
        EXPECT_FALSE(got.has_value()) << "read on the caller's thread";
    };

    // A save queued before the read is what it finds, even once written.
    cache.save(local, payloadWithTracks(3));
    startRead();
    writes.runAll();
    reads.runAll();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, payloadWithTracks(3));

    // A queued removal reads as no file while the file is still there.
    cache.remove(local);
    startRead();
    reads.runAll();
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->has_value());
    EXPECT_TRUE(QFile::exists(local));
    writes.runAll();

    // A broken file reads as nothing and stays.
    ASSERT_TRUE(AtomicFile::write(local, "{\"tracks\": ["));
    // The JSON just written breaks off inside its track array, so it cannot be parsed. The read
    // has to report no payload and must not delete the file.
    startRead();
    reads.runAll();
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->has_value());
    EXPECT_TRUE(QFile::exists(local));
}

TEST(LibraryCache, AFailedWriteLeavesTheDiskAsItWasAndIsNotReadBack)
{
    test::TempHome home;
    HeldExecutor writes;
    LibraryCache cache(&writes);
    // The folders in this path do not exist, which is what makes the write fail.
    const QString path = home.dataHome() + QStringLiteral("/missing/folder/cache.json");

    cache.save(path, payloadWithTracks(2));
    // Until the write has been tried, the pending payload still answers. Once it has failed, the
    // payload is dropped and the read goes to the disk, where there is nothing.
    EXPECT_EQ(cache.read(path), payloadWithTracks(2));
    writes.runAll();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(cache.read(path).has_value());
}

TEST(LibraryCache, WaitForDoneBlocksUntilAWorkerThreadWroteEverything)
{
    test::TempHome home;
    SerialExecutor writes;
    LibraryCache cache(&writes);
    const QString path = LibraryCache::location(LibraryBackend::netease);
    // How many of these saves reach the disk depends on how fast the worker is, since replaced
    // ones are skipped. Only the last, with 20 tracks, is certain, so only that one is checked.
    for (int count = 1; count <= 20; ++count)
        cache.save(path, payloadWithTracks(count));
    cache.waitForDone();
    EXPECT_EQ(LibraryCacheFile::read(path), payloadWithTracks(20));
    cache.waitForDone();   // nothing queued: returns at once
}

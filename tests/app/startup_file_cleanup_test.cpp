/*
 * Runs removeStaleSaveTemporaries() over real files in a temporary home and looks at what is left
 * on disk. The first test lays out names to be removed beside near misses to be kept, cleans once
 * and checks both lists. The second puts a cut-off temporary next to a cache written by
 * LibraryCacheFile and shows that the cache alone remains and still reads.
 */
#include "app/startup_file_cleanup.h"

#include "library/library_cache_file.h"
#include "platform/app_paths.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>


using namespace halvane;

namespace {

// Makes the parent folders first, since QFile::open creates none. A failed ASSERT_TRUE returns
// from this helper only, so the calling test goes on with the failure recorded.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Names only, sorted; hidden files are left out too, as QDir::Hidden is not asked for.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(StartupFileCleanup, RemovesTheSaveTemporariesOfOurOwnFilesOnly)
{
    test::TempHome home;
    const QString support = AppPaths::applicationSupportDir();
    const QString covers = AppPaths::cachesSubdir(QStringLiteral("covers"));
    const QString localCovers = AppPaths::cachesSubdir(QStringLiteral("local_covers"));
    const QString config = QFileInfo(AppPaths::preferencesFile()).path();
    // Each is a known file name, a dot and six ASCII letters or digits, as in
    // library_cache_v1.json and .aB3xYz. Letters alone (zzzzzz) and digits alone (000000) count as
    // well.
    const QStringList stale{
        support + "/library_cache_v1.json.aB3xYz",
        support + "/spotify_library_cache_v1.json.Q1w2E3",
        support + "/lyrics_cache_v1.json.zzzzzz",
        config + "/Halvane.conf.K9k9K9",
        covers + "/0123456789abcdef.jpg.AbCdEf",
        localCovers + "/album-1.jpg.000000",
    };
    // Near misses: five and seven characters after the dot instead of six, 15 and 17 hexadecimal
    // digits in a cover name instead of 16, a g among the digits, .png for .jpg. Finished files
    // stand among them and must survive.
    const QStringList kept{
        support + "/library_cache_v1.json",
        support + "/library_cache_v1.json.bak",       // not six letters or digits
        support + "/library_cache_v1.json.ab-cde",
        support + "/library_cache_v1.json.abcdé1",    // letters of ASCII only
        support + "/library_cache_v1.json.abcde",
        support + "/library_cache_v1.json.abcdefg",
        support + "/library_cache_v1.jsonaB3xYz",     // no dot before the letters
        support + "/.aB3xYz",                         // no name before them
        support + "/notes.txt.aB3xYz",                // not a file of ours
        support + "/library_cache_v2.json.aB3xYz",
        covers + "/0123456789abcdef.jpg",
        covers + "/holiday.jpg.AbCdEf",
        covers + "/0123456789ABCDEF.jpg.AbCdEf",      // upper-case digits: not ours
        covers + "/0123456789abcde.jpg.AbCdEf",
        covers + "/0123456789abcdef0.jpg.AbCdEf",
        covers + "/0123456789abcdeg.jpg.AbCdEf",
        covers + "/0123456789abcdef.png.AbCdEf",
        localCovers + "/album-1.jpg",
        localCovers + "/readme.txt.AbCdEf",
    };
    for (const QString& path : stale + kept)
        touch(path);
    QDir().mkpath(support + "/folder.json.aB3xYz");   // folders are left alone

    removeStaleSaveTemporaries();

    for (const QString& path : stale)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QDir(support + "/folder.json.aB3xYz").exists());
}

// A save killed between writing its temporary and renaming it leaves the
// temporary where the file system has no unnamed temporaries (O_TMPFILE);
// the next start removes it and the old cache still reads.
TEST(StartupFileCleanup, ASaveKilledHalfwayLeavesNothingAfterTheNextStart)
{
    test::TempHome home;
    const QString path = LibraryCacheFile::location(LibraryBackend::netease);
    PersistedLibraryPayload payload;
    payload.playlistName = QStringLiteral("old");
    ASSERT_TRUE(LibraryCacheFile::write(payload, path));
    QFile leftover(path + QStringLiteral(".Xy12Zq"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("{\"playlistName\":\"partial");
    leftover.close();
    const QString folder = QFileInfo(path).path();
    // Both files must be there beforehand, or the one-name list below would not show that the
    // cleanup removed anything.
    ASSERT_EQ(filesIn(folder).size(), 2);

    removeStaleSaveTemporaries();
    EXPECT_EQ(filesIn(folder), QStringList{"library_cache_v1.json"});
    ASSERT_TRUE(LibraryCacheFile::read(path));
    EXPECT_EQ(LibraryCacheFile::read(path)->playlistName, QStringLiteral("old"));
}

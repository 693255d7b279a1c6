/*
 * Checks that a file which exists but could not be read is moved aside before its path is written
 * again. The order matters: noteRead records how the last read went, clearForWrite acts on it, and
 * only then is the new file written.
 */
#include "platform/unreadable_file_guard.h"

#include "platform/atomic_file.h"
#include "platform/bounded_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

QStringList keptBeside(const QDir& dir, const QString& name)
{
    // Lists folders as well as files, since what is kept here is a folder.
    return dir.entryList({name + QStringLiteral(".unreadable-*")}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(UnreadableFileGuard, OnlyWhatIsThereButUnreadIsMovedAsideAndNoKeptFileIsEverReplaced)
{
    QTemporaryDir temporary;
    const QDir dir(temporary.path());
    const QString path = dir.filePath(QStringLiteral("cache.json"));
    UnreadableFileGuard guard;

    // Missing, or read: nothing to keep.
    guard.noteRead(path, false, "test cache");
    EXPECT_TRUE(guard.clearForWrite(path));
    ASSERT_TRUE(AtomicFile::write(path, "{}"));
    guard.noteRead(path, true, "test cache");
    EXPECT_TRUE(guard.clearForWrite(path));
    EXPECT_TRUE(keptBeside(dir, QStringLiteral("cache.json")).isEmpty());

    // Twice in a row something that cannot be read (a folder in the file's
    // place): each is kept under a name of its own, never over the other.
    for (int round = 1; round <= 2; ++round) {
        // Each round starts with the file written before it, which must go before a folder can
        // take its name.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(dir.mkdir(QStringLiteral("cache.json")));
        ASSERT_TRUE(AtomicFile::write(path + QStringLiteral("/inside"), QByteArray::number(round)));
        // Reading a folder as a file gives no value, so the guard is told that the read failed.
        guard.noteRead(path, BoundedFile::read(path, 100).has_value(), "test cache");
        ASSERT_TRUE(guard.clearForWrite(path)) << round;
        EXPECT_EQ(keptBeside(dir, QStringLiteral("cache.json")).size(), round);
        EXPECT_TRUE(AtomicFile::write(path, "{}"));
    }
    const QStringList kept = keptBeside(dir, QStringLiteral("cache.json"));
    QSet<QByteArray> insides;
    for (const QString& name : kept)
        insides.insert(BoundedFile::read(dir.filePath(name + QStringLiteral("/inside")), 100).value_or(QByteArray()));
    // Both numbers must be found, which shows that the second round left the first kept folder as
    // it was.
    EXPECT_EQ(insides, (QSet<QByteArray>{"1", "2"}));
}

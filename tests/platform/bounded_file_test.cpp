#include "platform/bounded_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

using namespace halvane;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(BoundedFile, ReadsOnlyRegularFilesWithinTheLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    writeFile(path, "12345");

    EXPECT_EQ(BoundedFile::read(path, 5), QByteArray("12345"));
    EXPECT_EQ(BoundedFile::read(path, 4), std::nullopt);
    EXPECT_EQ(BoundedFile::read(dir.filePath(QStringLiteral("missing")), 5), std::nullopt);
    EXPECT_EQ(BoundedFile::read(dir.path(), 5), std::nullopt);

    // A FIFO nobody writes to would block a plain read for ever.
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(BoundedFile::read(fifo, 5), std::nullopt);

    // A link to a regular file is read; /proc files (size 0) are read to the limit.
    ASSERT_TRUE(QFile::link(path, dir.filePath(QStringLiteral("link"))));
    EXPECT_EQ(BoundedFile::read(dir.filePath(QStringLiteral("link")), 5), QByteArray("12345"));
    const auto status = BoundedFile::read(QStringLiteral("/proc/self/status"), 1 << 20);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->startsWith("Name:"));
    // One that outgrows the first buffer is read to its end.
    const auto maps = BoundedFile::read(QStringLiteral("/proc/self/maps"), 1 << 24);
    ASSERT_TRUE(maps);
    EXPECT_GT(maps->size(), 4096);
    EXPECT_TRUE(maps->endsWith('\n'));
}

TEST(BoundedFile, AGenerousLimitReadsTheWholeFileAndATightOneRefusesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    // Past a megabyte, where the buffer is prepared in one go, and not a whole number of pages.
    QByteArray content(3 * 1024 * 1024 / 2 + 7, 'x');
    content[content.size() - 1] = 'y';
    writeFile(path, content);

    for (const qint64 limit : {qint64(content.size()), qint64(512) << 20, qint64(8) << 30}) {
        const auto read = BoundedFile::read(path, limit);
        ASSERT_TRUE(read) << limit;
        EXPECT_EQ(*read, content) << limit;
    }
    EXPECT_EQ(BoundedFile::read(path, content.size() - 1), std::nullopt);
    EXPECT_EQ(BoundedFile::read(path, 100 * 1024), std::nullopt);
}

TEST(BoundedFile, AMappingRefusesWhatAReadRefusesAndOutlivesTheFileReplacedUnderIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cache.json"));
    const auto writeWhole = [&dir](const QString& target, const QByteArray& bytes) {
        // The way this program saves: a new file renamed over the old one.
        const QString temporary = dir.filePath(QStringLiteral("next.tmp"));
        writeFile(temporary, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()), 0);
    };
    const QByteArray first(2 * 4096 + 11, 'a');
    writeWhole(path, first);

    std::optional<BoundedFile::Mapping> mapping = BoundedFile::map(path, first.size());
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->bytes(), first);
    writeWhole(path, QByteArray(10, 'b'));
    EXPECT_EQ(mapping->bytes(), first);
    const BoundedFile::Mapping moved = std::move(*mapping);
    mapping.reset();
    EXPECT_EQ(moved.bytes(), first);

    EXPECT_EQ(BoundedFile::map(path, 9), std::nullopt);
    EXPECT_EQ(BoundedFile::map(dir.filePath(QStringLiteral("missing")), 100), std::nullopt);
    EXPECT_EQ(BoundedFile::map(dir.path(), 100), std::nullopt);
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(BoundedFile::map(fifo, 100), std::nullopt);

    writeWhole(path, QByteArray());
    const auto empty = BoundedFile::map(path, 100);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().isEmpty());
}

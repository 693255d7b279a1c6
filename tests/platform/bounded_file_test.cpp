#include "platform/bounded_file.h"

#include "support/junk_json_file.h"
#include "support/resident_memory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

using namespace halvane;

namespace {

// The members a test file's object may open with.
const std::initializer_list<std::string_view> kKeys = {"a", "lyrics", "misses"};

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

TEST(BoundedFile, ASnapshotRefusesWhatAReadRefusesAndOutlivesTheFileReplacedOrCutUnderIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cache.json"));
    const auto writeWhole = [&dir](const QString& target, const QByteArray& bytes) {
        // The way this program saves: a new file renamed over the old one.
        const QString temporary = dir.filePath(QStringLiteral("next.tmp"));
        writeFile(temporary, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()), 0);
    };
    // More than one read block, and not a whole number of pages.
    const QByteArray first = " {\"a\":\"" + QByteArray(3 * 1024 * 1024 / 2 + 11, 'a') + "\"}";
    writeWhole(path, first);

    std::optional<BoundedFile::Snapshot> snapshot = BoundedFile::readJsonObject(path, first.size(), kKeys);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->bytes(), first);
    writeWhole(path, "{\"a\":1}");
    EXPECT_EQ(snapshot->bytes(), first);
    const BoundedFile::Snapshot moved = std::move(*snapshot);
    snapshot.reset();
    EXPECT_EQ(moved.bytes(), first);

    // Another program cuts the file short in place while its bytes are in use.
    writeWhole(path, first);
    const auto held = BoundedFile::readJsonObject(path, first.size(), kKeys);
    ASSERT_TRUE(held);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_EQ(held->bytes(), first);

    writeWhole(path, first);
    EXPECT_EQ(BoundedFile::readJsonObject(path, first.size() - 1, kKeys), std::nullopt);
    EXPECT_EQ(BoundedFile::readJsonObject(dir.filePath(QStringLiteral("missing")), 100, kKeys), std::nullopt);
    EXPECT_EQ(BoundedFile::readJsonObject(dir.path(), 100, kKeys), std::nullopt);
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(BoundedFile::readJsonObject(fifo, 100, kKeys), std::nullopt);

    writeWhole(path, QByteArray());
    const auto empty = BoundedFile::readJsonObject(path, 100, kKeys);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().isEmpty());
}

namespace {

// The largest resident size since the last reset, in bytes; resets it when
// `reset`. None where the kernel does not tell.
std::optional<qint64> peakResidentBytes(bool reset)
{
    if (reset && !test::ResidentMemory::resetPeak())
        return std::nullopt;
    const qint64 peak = test::ResidentMemory::peak();
    return peak >= 0 ? std::optional<qint64>(peak) : std::nullopt;
}

} // namespace

TEST(BoundedFile, WhatCannotBeAJsonObjectIsRefusedFromItsFirstBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cache.json"));
    const qint64 limit = qint64(256) << 20;
    // Just under the limit: all zeros on the disk, or nothing at all (sparse).
    const qint64 size = limit - 4096;
    {
        QFile sparse(path);
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(size));
    }
    const std::optional<qint64> before = peakResidentBytes(true);
    EXPECT_EQ(BoundedFile::readJsonObject(path, limit, kKeys), std::nullopt);
    const std::optional<qint64> after = peakResidentBytes(false);
    if (before && after) {
        EXPECT_LT(*after - *before, qint64(16) << 20);   // not held whole, not even for a moment
    }

    // A header that looks right, then zeros: refused at the first zero block.
    {
        QFile headed(path);
        ASSERT_TRUE(headed.open(QIODevice::ReadWrite));
        headed.write(R"({"lyrics":{},"misses":{})");
    }
    peakResidentBytes(true);
    EXPECT_EQ(BoundedFile::readJsonObject(path, limit, kKeys), std::nullopt);
    if (const std::optional<qint64> headedPeak = peakResidentBytes(false); before && headedPeak) {
        EXPECT_LT(*headedPeak - *before, qint64(16) << 20);
    }

    for (const QByteArray& text : {QByteArray("[]"), QByteArray(" \n\tnull"), QByteArray("\xEF\xBB\xBF{}")}) {
        writeFile(path, text);
        EXPECT_EQ(BoundedFile::readJsonObject(path, limit, kKeys), std::nullopt) << text.toStdString();
    }
    writeFile(path, " \r\n{}");
    EXPECT_EQ(BoundedFile::readJsonObject(path, limit, kKeys)->bytes(), QByteArray(" \r\n{}"));
}

TEST(BoundedFile, AFileThatCannotBeTheProgramsJsonIsRefusedAtItsFirstBlock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cache.json"));
    const qint64 limit = qint64(256) << 20;
    // Well past the first block and the memory allowed for the refusal.
    const qint64 fillBytes = qint64(64) << 20;
    test::expectEachJunkRefusedUnheld(path, fillBytes, [limit](const QString& file) {
        return BoundedFile::readJsonObject(file, limit, kKeys).has_value();
    });

    // The openings this program writes, and a few bytes of white space before
    // them, are read; anything else is not.
    const struct {
        QByteArray text;
        bool read;
    } openings[] = {
        {"{}", true},
        {"{\"misses\":{},\"lyrics\":{}}", true},
        {QByteArray(BoundedFile::kMostLeadingSpaceBytes, ' ') + "{\"a\":1}", true},
        {QByteArray(BoundedFile::kMostLeadingSpaceBytes + 1, ' ') + "{\"a\":1}", false},
        {"{\"other\":{}}", false},
        {"{\"lyricsX\":{}}", false},
        {"{\"lyrics\"", false},
        {"{ \"lyrics\":{}}", false},
        {"{x}", false},
    };
    for (const auto& opening : openings) {
        writeFile(path, opening.text);
        EXPECT_EQ(BoundedFile::readJsonObject(path, limit, kKeys).has_value(), opening.read) << opening.text.toStdString();
    }
}

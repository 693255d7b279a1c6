/*
 * Writes each junk shape to disk in turn and runs the given reader on it, failing the test when
 * the reader accepts the file or peak memory grows too far.
 */
#include "support/junk_json_file.h"

#include "support/resident_memory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace halvane::test {

QList<JunkJsonFile> JunkJsonFile::shapes()
{
    return {
        {"spaces, then an empty object", QByteArray(), ' ', "{}"},
        {"an object opened, then no member name", "{", 'x', "}"},
    };
}

bool JunkJsonFile::write(const QString& path, qint64 fillBytes) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    const QByteArray block(1 << 20, fill);
    // The last part is cut to what is left: 2.5 MiB goes out as 1, 1 and 0.5 MiB, and zero or less
    // writes no fill.
    for (qint64 left = fillBytes; left > 0; left -= block.size()) {
        const qint64 part = std::min<qint64>(left, block.size());
        if (file.write(block.constData(), part) != part)
            return false;
    }
    return file.write(tail) == tail.size();
}

void expectEachJunkRefusedUnheld(const QString& path, qint64 fillBytes, const std::function<bool(const QString&)>& read)
{
    for (const JunkJsonFile& junk : JunkJsonFile::shapes()) {
        ASSERT_TRUE(junk.write(path, fillBytes)) << junk.name;
        const std::optional<qint64> growth =
            ResidentMemory::peakGrowthDuring([&] { EXPECT_FALSE(read(path)) << junk.name; });
        // Without a measured figure, only the refusal is checked.
        if (growth) {
            EXPECT_LT(*growth, kMostJunkReadGrowthBytes) << junk.name;
        }
    }
}

} // namespace halvane::test

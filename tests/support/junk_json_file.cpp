#include "support/junk_json_file.h"

#include "support/resident_memory.h"

#include <QFile>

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
    for (qint64 left = fillBytes; left > 0; left -= block.size()) {
        const qint64 part = std::min<qint64>(left, block.size());
        if (file.write(block.constData(), part) != part)
            return false;
    }
    return file.write(tail) == tail.size();
}

std::optional<qint64> peakGrowthDuring(const std::function<void()>& step)
{
    if (!ResidentMemory::isMeaningful() || !ResidentMemory::resetPeak()) {
        step();
        return std::nullopt;
    }
    const qint64 before = ResidentMemory::current();
    step();
    const qint64 peak = ResidentMemory::peak();
    if (before < 0 || peak < 0)
        return std::nullopt;
    return peak - before;
}

} // namespace halvane::test

#include "support/process_reads.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace halvane::test {

namespace {

qint64 ioCount(const QByteArray& field)
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith(field) && line.size() > field.size() && line.at(field.size()) == ':')
            return line.mid(field.size() + 1).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

qint64 ProcessReads::bytes()
{
    return ioCount("rchar");
}

qint64 ProcessReads::bytesWritten()
{
    return ioCount("wchar");
}

} // namespace halvane::test

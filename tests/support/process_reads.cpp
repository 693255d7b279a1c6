#include "support/process_reads.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace halvane::test {

qint64 ProcessReads::bytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace halvane::test

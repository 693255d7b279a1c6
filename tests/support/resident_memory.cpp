#include "support/resident_memory.h"

#include <QFile>

namespace halvane::test {

namespace {

// The value of one "Name:   123 kB" line of /proc/self/status, in bytes.
qint64 statusField(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 ResidentMemory::current()
{
    return statusField("VmRSS");
}

qint64 ResidentMemory::peak()
{
    return statusField("VmHWM");
}

bool ResidentMemory::resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

bool ResidentMemory::isMeaningful()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

} // namespace halvane::test

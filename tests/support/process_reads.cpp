/*
 * Looks up one counter of /proc/self/io on each call; the counters are running totals, so a step's
 * share is the difference between two calls.
 */
#include "support/process_reads.h"

#include "support/proc_fields.h"

namespace halvane::test {

namespace {

qint64 ioCount(const QByteArray& field)
{
    const std::optional<QByteArray> count = ProcFields::value(QStringLiteral("/proc/self/io"), field);
    return count ? count->toLongLong() : -1;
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

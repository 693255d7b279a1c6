/*
 * Reads memory figures from /proc/self/status and measures a step in a fixed order: reset the
 * peak, take the current level, run the step, read the peak. A missing figure is -1, which
 * peakGrowthDuring() turns into none.
 */
#include "support/resident_memory.h"

#include "support/proc_fields.h"

#include <QFile>

namespace halvane::test {

namespace {

// The value of one "Name:   123 kB" line of /proc/self/status, in bytes.
qint64 statusField(const QByteArray& name)
{
    const std::optional<QByteArray> kib = ProcFields::value(QStringLiteral("/proc/self/status"), name);
    // A value of "123 kB" is split at the space, and 123 * 1024 gives 125952.
    return kib ? kib->split(' ').value(0).toLongLong() * 1024 : -1;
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

std::optional<qint64> ResidentMemory::peakGrowthDuring(const std::function<void()>& step)
{
    // The step runs even when nothing can be measured, so its effects do not depend on the kernel
    // or the build.
    if (!isMeaningful() || !resetPeak()) {
        step();
        return std::nullopt;
    }
    const qint64 before = current();
    step();
    const qint64 top = peak();
    if (before < 0 || top < 0)
        return std::nullopt;
    return top - before;
}

} // namespace halvane::test

/*
 * Searches the whole text of /proc/self/maps for the given bytes, reading it afresh each call.
 */
#include "support/mapped_files.h"

#include <QFile>

namespace halvane::test {

bool MappedFiles::anyPathContains(const QByteArray& part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

} // namespace halvane::test

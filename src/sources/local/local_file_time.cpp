/*
 * Stats a path, following links, for its modification time; an empty path or a failed stat gives
 * none.
 */
#include "sources/local/local_file_time.h"

#include <QFile>

#include <sys/stat.h>

namespace halvane {

std::optional<qint64> contentModificationMs(const QString& filePath)
{
    struct stat info {};
    if (filePath.isEmpty() || ::stat(QFile::encodeName(filePath).constData(), &info) != 0)
        return std::nullopt;
    // Whole milliseconds, cut toward zero (also before 1970).
    const qint64 nanoseconds = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec);
    // For example, -1 s plus 999'500'000 ns is -500'000 ns, which gives 0, not -1.
    return nanoseconds / 1'000'000;
}

} // namespace halvane

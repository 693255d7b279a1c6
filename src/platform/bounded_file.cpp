#include "platform/bounded_file.h"

#include "platform/logging.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane {

namespace {

// What is read at a time once a file turns out longer than it said.
constexpr qint64 kReadChunkBytes = 64 * 1024;

void logTooLarge(const QString& path, qint64 maxBytes)
{
    qCWarning(lcPlatform, "Not reading %s: larger than the %lld bytes allowed", qUtf8Printable(path),
              static_cast<long long>(maxBytes));
}

} // namespace

std::optional<QByteArray> BoundedFile::read(const QString& path, qint64 maxBytes)
{
    // Opened without blocking and checked on the open descriptor, so a FIFO
    // put in the file's place never stalls the reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        logTooLarge(path, maxBytes);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // The file may grow between the look and the read: reading goes on to
    // its end, and one byte more than allowed tells. The buffer follows the
    // file's own size, not the limit (a buffer of the whole limit for every
    // read costs the address space and time of a huge allocation).
    QByteArray bytes = file.read(std::min<qint64>(maxBytes, status.st_size) + 1);
    while (bytes.size() <= maxBytes) {
        const QByteArray more = file.read(std::min<qint64>(kReadChunkBytes, maxBytes + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > maxBytes) {
        logTooLarge(path, maxBytes);
        return std::nullopt;
    }
    return bytes;
}

} // namespace halvane

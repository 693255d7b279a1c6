#include "platform/bounded_file.h"

#include "platform/logging.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane {

namespace {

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
    // The file may grow between the look and the read: one byte more than
    // allowed tells.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        logTooLarge(path, maxBytes);
        return std::nullopt;
    }
    return bytes;
}

} // namespace halvane

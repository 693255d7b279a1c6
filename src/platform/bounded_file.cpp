#include "platform/bounded_file.h"

#include "platform/logging.h"

#include <QFile>   // encodeName

#include <algorithm>

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvane {

namespace {

// The smallest buffer a read starts with: /proc files say they are empty,
// and most of them fit.
constexpr qint64 kSmallestBufferBytes = 4 * 1024;
// Buffers from this size on get their pages in one go before the read.
constexpr qint64 kPrefaultFromBytes = 1024 * 1024;

// Asks the kernel to provide every whole page of the buffer at once: one call
// instead of a fault per page while the file is copied in, which costs
// several times the copy on virtual machines. Where the kernel cannot, the
// pages come one by one as before.
void prefault(char* data, qint64 size)
{
#if defined(MADV_POPULATE_WRITE)
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr begin = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// Reads up to `size` bytes at `data`; how many were read, or -1 on an error.
qint64 readFully(int fd, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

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
    // The file may grow between the look and the read: reading goes on to
    // its end, the buffer doubling, and one byte more than allowed tells.
    // The buffer starts at the file's own size, not the limit (a buffer of
    // the whole limit for every read costs the address space and time of a
    // huge allocation).
    const qint64 expected = std::min<qint64>(maxBytes, std::max<qint64>(status.st_size, kSmallestBufferBytes)) + 1;
    QByteArray bytes(expected, Qt::Uninitialized);
    if (expected >= kPrefaultFromBytes)
        prefault(bytes.data(), expected);
    qint64 got = readFully(fd, bytes.data(), expected);
    while (got == bytes.size() && bytes.size() <= maxBytes) {
        const qint64 before = bytes.size();
        bytes.resize(std::min<qint64>(before * 2, maxBytes + 1));
        const qint64 more = readFully(fd, bytes.data() + before, bytes.size() - before);
        got = more < 0 ? -1 : before + more;
    }
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    bytes.truncate(got);
    if (bytes.size() > maxBytes) {
        logTooLarge(path, maxBytes);
        return std::nullopt;
    }
    return bytes;
}

} // namespace halvane
